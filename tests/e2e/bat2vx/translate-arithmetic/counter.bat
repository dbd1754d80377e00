@echo off
set /a count=0
:again
set /a count=count+1
echo Line %count%
if not %count%==5 goto again
echo Counted to %count%.
