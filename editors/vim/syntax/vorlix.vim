" Vim syntax file
" Language:    Vorlix PL 1.0 scripts (*.vx)
" Maintainer:  the Vorlix PL developers
"
" A statement is a keyword at the start of a line (behind blanks), known by
" its first letters in any letter case (REMARK is a comment, ECHOLN1 an
" ECHOLN); a true IF carries out the statement behind its condition, so
" keywords are also highlighted there.

if exists('b:current_syntax')
  finish
endif

syntax case ignore

" Operands: [variables], 'literals', plain numbers.
syntax match vorlixVariable /\[[^\]]*\]/ contained
syntax match vorlixString /'[^']*'/ contained
syntax match vorlixNumber /\%(^\|[ =]\)\zs[-+]\=\%(\d\+\.\=\d*\|\.\d\+\)\%(e[-+]\=\d\+\)\=\ze\s*$/ contained
syntax cluster vorlixOperands contains=vorlixVariable,vorlixString,vorlixNumber

" The statement at the start of a line, and the one a condition guards.
syntax match vorlixStatement /\%(echoln\|echo\|input\|dec\|pause\|shell\|cls\|text\|back\|xcur\|ycur\|let\|calcvar\|linkvar\|beep\)/
      \ contained nextgroup=vorlixOperandText
syntax match vorlixEnd /\%(halt\|exit\|end\)/ contained nextgroup=vorlixOperandText
syntax match vorlixGoto /goto/ contained nextgroup=vorlixGotoLabel
syntax match vorlixGotoLabel /.*$/ contained
syntax match vorlixOperandText /.*$/ contained contains=@vorlixOperands
syntax match vorlixConditional /if\%(.not\)\=./ contained nextgroup=vorlixCondition
" [name] one separator, then 'text' or [other], then one separator.
syntax match vorlixCondition /\[[^\]]*\].\%('[^']*'\|\[[^\]]*\]\).\=/ contained
      \ contains=vorlixVariable,vorlixString nextgroup=@vorlixLine
syntax cluster vorlixLine contains=vorlixStatement,vorlixEnd,vorlixGoto,vorlixConditional

syntax match vorlixLineStart /^ */ nextgroup=@vorlixLine,vorlixComment,vorlixLabel
syntax match vorlixComment /\%(rem\|=>\).*$/ contained contains=vorlixTodo,@Spell
syntax match vorlixLabel /%.*$/ contained
syntax keyword vorlixTodo TODO FIXME XXX contained

highlight default link vorlixStatement Statement
highlight default link vorlixEnd Statement
highlight default link vorlixGoto Statement
highlight default link vorlixConditional Conditional
highlight default link vorlixGotoLabel Label
highlight default link vorlixLabel Label
highlight default link vorlixVariable Identifier
highlight default link vorlixString String
highlight default link vorlixNumber Number
highlight default link vorlixComment Comment
highlight default link vorlixTodo Todo

let b:current_syntax = 'vorlix'
