@echo off
setlocal EnableDelayedExpansion
set count=0
for %%x in (a b c) do (
  set /a count+=1
  echo !count! %%x %count%
)
echo total !count!
set line=
for /l %%i in (1,1,4) do set line=!line!%%i
echo [!line!]
echo wow!
