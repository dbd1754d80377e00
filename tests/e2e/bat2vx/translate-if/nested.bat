@echo off
set /a x = 5 + 3
echo x=%x%
if "%x%" == "8" echo spaced equal
if %x% == 8 (
  if not "%x%"=="9" (
    echo nested yes
  ) else (
    echo nested no
  )
  echo after nested
) else (
  echo outer else
)
set word=abc
if "%word%"=="abc" if "%x%"=="8" (echo double) else (echo not double)
call:show "one two" three
goto:eof
:show
echo [%~1] [%2] [%3]
set msg=Done with %~1
echo %msg%
