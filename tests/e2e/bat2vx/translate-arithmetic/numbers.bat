@echo off
set /a a=2+3*4
echo %a%
set /a b=(2+3)*4
echo %b%
set /a c=a*b-7
echo %c%
set /a d=17/5
set /a e=17%%5
echo %d% %e%
set /a d=-17/5
set /a e=-17%%5
echo %d% %e%
set /a d=17/-5, e=17%%-5
echo %d% %e%
set /a n=0
set /a n+=5
set /a n*=3
set /a n-=1
echo n=%n%
set /a "h=0x10+010"
echo %h%
set /a big=4000*4000
echo %big%
set /a neg=0-a
echo %neg%
set /a x=c/a
set /a y=-(c%%a)
echo %x% %y%
set i=7
set /a j=%i%*2
echo %j%
