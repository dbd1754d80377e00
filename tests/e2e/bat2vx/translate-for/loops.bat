@echo off
for %%x in (red green blue) do echo colour %%x
for %%x in (a,b;c "d e") do echo item [%%x]
set list=one two three
for %%w in (%list%) do echo word %%w
for /l %%i in (1,1,5) do echo up %%i
for /l %%i in (10,-3,1) do echo down %%i
for /l %%i in (3,1,1) do echo never
set /a total=0
for /l %%i in (1,1,10) do set /a total=total+%%i
echo total %total%
set last=
for %%x in (p q r) do set last=%%x
echo last %last%
for %%a in (1 2) do for %%b in (x y) do echo pair %%a%%b
for %%x in (1 2) do (
  echo in block %%x
  set seen=%%x
)
echo seen %seen%
set n=3
for /l %%i in (1,1,%n%) do echo to n %%i
set /a k=0
for /l %%i in (1,1,3) do (
  set /a k=k+1
  echo k is %k%
)
echo k now %k%
