@echo off
echo one
call :sub
echo never
:sub
echo two
exit
echo never either
