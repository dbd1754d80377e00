" Run by vim_check.sh inside Vim: the highlight group at chosen places of
" fixture.vx, each row {line, column, token, group}; every character of the
" token must be in that group: the standard group that the syntax item is
" linked to ('' for none). Writes one line per row to the file named by
" g:vorlix_result, "ok" or "FAIL".
let s:rows = [
      \ [1, 1, 'REM Editor fixture', 'Comment'],
      \ [1, 42, 'TODO', 'Todo'],
      \ [2, 1, 'DEC', 'Statement'],
      \ [2, 5, '[count]', 'Identifier'],
      \ [2, 12, ',', ''],
      \ [2, 13, '[name]', 'Identifier'],
      \ [3, 1, 'let', 'Statement'],
      \ [3, 12, 'Vorlix', ''],
      \ [4, 1, '%loop', 'Label'],
      \ [5, 1, 'CALCVAR', 'Statement'],
      \ [5, 17, '[count]', 'Identifier'],
      \ [5, 24, '+', ''],
      \ [5, 25, "'1'", 'String'],
      \ [6, 1, 'IF NOT', 'Conditional'],
      \ [6, 8, '[count]', 'Identifier'],
      \ [6, 16, "' 10'", 'String'],
      \ [6, 22, 'GOTO', 'Statement'],
      \ [6, 27, 'loop', 'Label'],
      \ [7, 1, 'if', 'Conditional'],
      \ [7, 4, '[name]', 'Identifier'],
      \ [7, 11, "'Vorlix'", 'String'],
      \ [7, 20, 'echoln', 'Statement'],
      \ [7, 27, '[name]', 'Identifier'],
      \ [8, 1, 'Text', 'Statement'],
      \ [8, 6, '14', 'Number'],
      \ [9, 1, 'EchoLn', 'Statement'],
      \ [9, 8, "don't stop", ''],
      \ [10, 4, 'rem indented', 'Comment'],
      \ [11, 1, 'Remark also', 'Comment'],
      \ [12, 1, '%Done', 'Label'],
      \ [13, 1, 'END', 'Statement'],
      \ ]

" The group a syntax item links to; '' for none (plain text).
function! s:standard_group(id) abort
  let l:name = synIDattr(a:id, 'name')
  return l:name ==# '' ? '' : matchstr(execute('highlight ' . l:name), 'links to \zs\S\+')
endfunction

let s:out = ['filetype ' . &filetype]
for [s:line, s:col, s:token, s:group] in s:rows
  let s:text = strpart(getline(s:line), s:col - 1, strlen(s:token))
  let s:verdict = 'ok'
  if s:text !=# s:token
    let s:verdict = 'FAIL (the fixture holds "' . s:text . '" there)'
  else
    for s:c in range(s:col, s:col + strlen(s:token) - 1)
      let s:got = s:standard_group(synID(s:line, s:c, 1))
      if s:got !=# s:group
        let s:verdict = 'FAIL (column ' . s:c . ' is "' . s:got . '")'
        break
      endif
    endfor
  endif
  call add(s:out, s:verdict . ' ' . s:line . ':' . s:col . ' ' . s:token . ' -> ' . (s:group ==# '' ? '(none)' : s:group))
endfor
call writefile(s:out, g:vorlix_result)
qall!
