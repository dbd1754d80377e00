@echo off
set answer=none
set /p name=Your name: 
echo Hello %name%!
set /p answer=Again? 
echo [%answer%]
set /p "count=Count: "
set /a twice=count*2
echo twice %twice%
