@echo off
set round=1
goto Start
echo never
:start
echo at start
goto  :MIDDLE now
:middle extra words
echo in the middle
goto twice
:twice
echo first twice %round%
if "%round%"=="2" goto :eof
goto twice
:twice
echo second twice
goto end
:end
echo at the end
set round=2
goto twice
