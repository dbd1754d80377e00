@echo off
echo start
copy a.txt b.txt
if exist a.txt echo found
if errorlevel 1 (
  echo failed
)
echo %PATH%
echo to a file > out.txt
for /f %%a in (list.txt) do echo %%a
echo end
