@echo off
echo before
call :sub
echo after the call
exit /b
echo never
:sub
echo in sub
exit /b 3
