# bash completion for the Vorlix PL tool chain (bash-completion conventions):
# vxi and vxc complete script names (.vx), vxlk object code names (.coc),
# bat2vx batch file names (.bat), in any letter case, and folders; the first
# word also --help and --version (bat2vx also --translate, then a name).
# Installed under each command's name.

_vorlix_complete()
{
    local cur prev words cword
    _init_completion || return

    if ((cword == 1)) && [[ $cur == -* ]]; then
        local options='--help --version'
        [[ ${1##*/} == bat2vx ]] && options+=' --translate'
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $prev in
        --help | --version) return ;;
    esac

    local extension
    case ${1##*/} in
        vxi | vxc) extension='[vV][xX]' ;;
        vxlk) extension='[cC][oO][cC]' ;;
        bat2vx) extension='[bB][aA][tT]' ;;
        *) return ;;
    esac
    _filedir "$extension"
} &&
    complete -F _vorlix_complete vxi vxc vxlk bat2vx

# ex: filetype=sh
