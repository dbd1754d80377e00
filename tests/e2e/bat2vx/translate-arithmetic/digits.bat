@echo off
rem Numbers made into text: around the powers of ten, signs, up to the largest exact one (seven digits).
for %%n in (0 9 10 99 100 999 1000 65535 999999 1000000 8388607 8388608 9999999) do call :show %%n
for /l %%i in (-25,11,30) do echo step %%i
goto :eof
:show
set /a v=%1+0
set /a m=0-%1
echo %v% %m%
