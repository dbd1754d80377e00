@echo off
setlocal
set /a n=5
call :fact %n%
echo %n%! = %result%
call :fib 10
echo fib = %result%
set total=0
for %%a in (3 5 7) do call :add %%a
echo total %total%
endlocal
echo after endlocal [%total%]
goto :eof
:fact
if %1==1 (set result=1& goto :eof)
set /a m=%1-1
call :fact %m%
set /a result=result*%1
goto :eof
:fib
set /a a=0, b=1, i=0
:fibloop
if %i%==%1 (set result=%a%& goto :eof)
set /a t=a+b, a=b, b=t, i+=1
goto fibloop
:add
set /a total+=%1
