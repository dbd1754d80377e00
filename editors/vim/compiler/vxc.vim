" Vim compiler file for Vorlix PL scripts: ":compiler vxc", then ":make"
" runs the script checker (vxc --check) on the current file and fills the
" quickfix list with its findings, FILE:LINE:COLUMN: SEVERITY: MESSAGE [VXnnnn].
if exists("current_compiler")
  finish
endif
let current_compiler = "vxc"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

CompilerSet makeprg=vxc\ --check\ %:S
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,
                       \%f:%l:%c:\ %tarning:\ %m,
                       \%f:%l:%c:\ %tote:\ %m,
                       \%-G%.%#
