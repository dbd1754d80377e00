@echo off
set choice=
:menu
echo 1. Say hello
echo 2. Count
echo 3. Quit
set choice=3
if "%choice%"=="1" goto hello
if "%choice%"=="2" goto count
if "%choice%"=="3" goto quit
echo Bad choice & goto menu
:hello
echo Hello!
goto menu
:count
for /l %%i in (1,1,3) do echo %%i
goto menu
:quit
echo Bye.
