@echo off
title A title
color 1e
cls
echo on a blue screen
pause
pause >nul
color
echo done
