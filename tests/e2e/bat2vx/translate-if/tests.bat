@echo off
set a=apple
set b=apple
set c=cherry
if "%a%"=="apple" echo a is apple
if not "%a%"=="apple" echo never 1
if %a%==%b% echo a equals b
if not %a%==%c% echo a is not c
if "%a%"=="%c%" (echo never 2) else (echo else taken)
if "%a%"=="%b%" (echo then taken) else (echo never 3)
if defined a echo a is defined
set a=
if not defined a echo a is gone
if defined a echo never 4
if "%a%"=="" echo a is empty
set /a n=5
if %n% EQU 5 echo n EQU 5
if %n% NEQ 6 echo n NEQ 6
if %n%==5 if %c%==cherry echo both hold
if %n%==5 echo one & echo two
if %n%==6 echo never 5 & echo never 6
if "%c%"=="cherry" (
  echo block line one
  echo block line two
) else (
  echo never 7
)
if "x"=="x" echo constant holds
if "x"=="y" (echo never 8) else echo constant else
