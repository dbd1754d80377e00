@echo off
rem Texts, variables and the echo forms.
echo Hello World
echo.
echo.dot form
echo:colon form
echo   three blanks before
echo trailing blanks   
echo [bracketed] start
echo 100%% sure, 50%
echo it's a quote
echo caret ^& ampersand ^| pipe
echo "quoted & kept"
set name=World
set greeting=Hello %name%!
echo %greeting%
echo %NAME% in capitals, %%gone
set empty=
echo [%empty%]
set "quoted=a b  "
echo [%quoted%]
set name=%name% and more
echo %name%
echo first & echo second
:: a comment
echo done
