# bash completion for contact-porter-cli
_contact_porter_cli_dbs()
{
    # Local database names, as "dbs" lists them (name, tab, count).
    contact-porter-cli dbs 2>/dev/null | cut -f1
}

_contact_porter_cli()
{
    local cur prev words cword
    _init_completion || return

    local commands="dbs create list show groups copy import export iphone-read android-read android-write itunes-list itunes-import help"
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help" -- "$cur"))
        return
    fi

    local command=${words[1]}
    case $prev in
        --format)
            COMPREPLY=($(compgen -W "vcf csv txt html doc pdf" -- "$cur"))
            return ;;
        --dir)
            _filedir -d
            return ;;
        --db)
            _filedir db
            return ;;
        --port | --group | --search)
            return ;;
    esac

    local options="--json --help"
    case $command in
        list) options+=" --group --search" ;;
        export) options+=" --format --group" ;;
        iphone-read) options+=" --db" ;;
        android-read) options+=" --db --port" ;;
        android-write) options+=" --port --dry-run" ;;
        itunes-list) options+=" --dir" ;;
        help)
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # The position among the arguments (options and their values left out) says what comes.
    local i argument=0
    for ((i = 2; i < cword; i++)); do
        case ${words[i]} in
            --format | --group | --search | --dir | --db | --port) ((i++)) ;;
            -*) ;;
            *) ((argument++)) ;;
        esac
    done

    local kind=
    case $command:$argument in
        list:0 | show:0 | groups:0 | copy:0 | copy:1 | export:0 | android-write:0) kind=db ;;
        import:1 | itunes-import:1) kind=db ;;
        import:0) kind=contactfile ;;
        export:1) kind=file ;;
        itunes-import:0) kind=folder ;;
    esac
    case $kind in
        db)
            COMPREPLY=($(compgen -W "$(_contact_porter_cli_dbs)" -- "$cur"))
            _filedir db ;;
        contactfile) _filedir '@(vcf|VCF|csv|CSV)' ;;
        file) _filedir ;;
        folder) _filedir -d ;;
    esac
}
complete -F _contact_porter_cli contact-porter-cli
