@echo off
call :greet World
call :greet "Big World"
call :sum 3 4
echo sum is %result%
call :outer
call :args a b c
echo back at %1.
goto :eof

:greet
echo Hello %1, without quotes %~1
goto :eof

:sum
set /a result=%1+%2
exit /b

:outer
echo outer starts
call :inner deep
echo outer ends
goto :eof

:inner
echo inner got %1
goto :eof

:args
echo all: %*
shift
echo after shift: %1 %2 %3
