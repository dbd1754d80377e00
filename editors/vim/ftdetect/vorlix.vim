" Vorlix PL scripts: *.vx in any letter case.
autocmd BufRead,BufNewFile *.[vV][xX] setfiletype vorlix
