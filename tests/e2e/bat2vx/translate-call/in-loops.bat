@echo off
for /l %%i in (1,1,4) do call :square %%i
set /a half=7/2, rest=7%%2
echo %half% %rest%
set /a neg=-7/2, negrest=-7%%2
echo %neg% %negrest%
set /a big=1000000*16
echo %big%
set /a sum=0
:top
set /a sum+=3
if %sum%==12 (goto done) else (echo sum %sum%)
goto top
:done
echo done %sum%
goto :eof
:square
set /a sq=%1*%1
echo %1 squared is %sq%
