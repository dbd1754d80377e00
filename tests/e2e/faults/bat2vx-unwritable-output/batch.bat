@echo off
echo hi
pause
