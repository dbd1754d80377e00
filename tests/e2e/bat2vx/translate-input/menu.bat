@echo off
:menu
echo 1 - Hello
echo 2 - Count
echo 3 - Quit
set choice=
set /p choice=Choose: 
if "%choice%"=="1" goto hello
if "%choice%"=="2" goto count
if "%choice%"=="3" goto end
echo Unknown choice "%choice%"
goto menu
:hello
set /p name=Name? 
echo Hello, %name%!
goto menu
:count
set /a n=0
:loop
set /a n+=1
echo %n%
if not %n%==3 goto loop
goto menu
:end
echo Bye
