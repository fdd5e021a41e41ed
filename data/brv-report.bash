# bash completion for brv-report
_brv_report() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        --format)
            mapfile -t COMPREPLY < <(compgen -W 'text json csv rows' -- "$cur")
            return ;;
        --png)
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return ;;
        --pdf)
            mapfile -t COMPREPLY < <(compgen -f -X '!*.pdf' -- "$cur"; compgen -d -- "$cur")
            return ;;
        --history)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            compopt -o filenames 2>/dev/null
            return ;;
        --dmin | --dmax | --id | --station)
            COMPREPLY=()
            return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--format --png --pdf --control-charts --dmin --dmax --id --history --station --quiet -q --help -h --version' -- "$cur")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    compopt -o filenames 2>/dev/null
}
complete -F _brv_report brv-report
