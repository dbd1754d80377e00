# bash completion for the Vorlix PL tool chain (bash-completion conventions):
# vxi and vxc complete script names (.vx), vxlk object code names (.coc),
# bat2vx batch file names (.bat), in any letter case, and folders; the first
# word also --help and --version (vxi and vxc: --check, vxc: --explain, bat2vx:
# --translate), the word behind --check also --format=json. vxls, the language
# server, takes no files: --help, --version and --stdio. Installed under each
# command's name.

_vorlix_complete()
{
    local cur prev words cword
    _init_completion || return

    local command=${1##*/} options='--help --version'
    if [[ $command == vxls ]]; then
        ((cword == 1)) && COMPREPLY=($(compgen -W '--help --version --stdio' -- "$cur"))
        return
    fi
    case $command in
        vxi) options+=' --check' ;;
        vxc) options+=' --check --explain' ;;
        bat2vx) options+=' --translate' ;;
    esac
    if ((cword == 1)) && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    if ((cword == 2)) && [[ $prev == --check && $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--format=json' -- "$cur"))
        return
    fi
    case $prev in
        --help | --version | --explain) return ;;
    esac

    local extension
    case $command in
        vxi | vxc) extension='[vV][xX]' ;;
        vxlk) extension='[cC][oO][cC]' ;;
        bat2vx) extension='[bB][aA][tT]' ;;
        *) return ;;
    esac
    _filedir "$extension"
} &&
    complete -F _vorlix_complete vxi vxc vxlk bat2vx vxls

# ex: filetype=sh
