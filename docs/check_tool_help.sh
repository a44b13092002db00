#!/bin/sh
# Checks that the tool's --help, its manual page and README's table of
# commands say the same of every command: the synopsis, and each option
# with its short and long names, both ways round.  The help is what the
# tool prints, so it is the source; the page and the table are held to it.
#
#   check_tool_help.sh PAGE README TOOL...
#
# TOOL... runs the tool (an emulator and the program, for a cross build).
# What each source says is written as lines of facts ("option keys: -s
# --section"), and the lists are compared.  From the page:
#   SYNOPSIS  first the tool's own usage line, then a line for each
#             command, naming each of its options;
#   COMMANDS  each entry's title: the help's usage line without "inffile";
#   OPTIONS   each entry's names, for the commands its body begins with in
#             parentheses, "(get, get-int)" ("(without a command)" names
#             none), or for every command when it begins with none.
# README's table gives each command's usage line.
set -eu
export LC_ALL=C
page=$1
readme=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What both the help and the page are read with: text with its runs of
# spaces made one; the options a text names ("[-s SECTION | --all]" names
# -s and --all); a synopsis with the options left out, its operands.
common='
    function squeezed(text) { gsub(/  +/, " ", text); sub(/^ /, "", text); sub(/ $/, "", text); return text }
    function options_named(text, into,    word, n, i) {
        n = split(text, word, /[^-A-Za-z]+/)
        for (i = 1; i <= n; ++i) if (word[i] ~ /^--?[A-Za-z]/) into[word[i]] = 1
    }
    function operands_of(synopsis) {
        gsub(/\[-[^]]*\](\.\.\.)?/, "", synopsis)
        gsub(/\[OPTION\]\.\.\./, "", synopsis)
        return squeezed(synopsis)
    }
'

# What one help says; the top-level help is that of the command "inffile".
# Its usage line and the sentence on the options also given before the
# command must name only options the help lists.
help_facts() {
    awk -v command="$1" "$common"'
        NR == 1 && /^Usage: / {
            usage = substr($0, 8)
            print "usage " command ": " usage
            if (command != "inffile") print "operands " command ": " operands_of(usage)
            options_named(usage, in_usage)
        }
        /^Commands:$/ { listing = 1; next }
        listing && /^$/ { listing = 0 }
        listing && /^  [a-z]/ { print "command: " $1 }
        /^  -[A-Za-z], --[a-z]/ || /^      --[a-z]/ {
            short = $1 ~ /,$/ ? substr($1, 1, 2) : ""
            long = short != "" ? $2 : $1
            sub(/=.*/, "", long)
            names = short != "" ? short " " long : long
            print "names: " names
            if (command != "inffile") {
                print "option " command ": " names
                if (long != "--help") print "synopsis option " command ": " (short != "" ? short : long)
            }
            known[short] = known[long] = 1
        }
        /may also be given before the command/ { options_named($0, before) }
        END {
            if (usage == "") { print command ": --help begins with no usage line" > "/dev/stderr"; exit 1 }
            for (name in in_usage) if (!(name in known)) {
                print command ": its usage line names " name ", which its --help does not list" > "/dev/stderr"
                wrong = 1
            }
            for (name in before) if (!(name in known)) {
                print command ": its --help says " name " may come before it, but does not list it" > "/dev/stderr"
                wrong = 1
            }
            exit wrong
        }
    ' || return 1
}

# What the page says, as man(1) shows it, one paragraph a line.
page_facts() {
    groff -man -Tascii -rLL=2000n -P-cbou "$page" >"$work/page.text" || return 1
    awk -v commands="$1" "$common"'
        BEGIN { split(commands, listed, " "); for (i in listed) is_command[listed[i]] = 1 }
        function for_commands(list, names,    word, n, i) {
            n = split(list, word, /[^a-z-]+/)
            for (i = 1; i <= n; ++i) if (word[i] in is_command) print "option " word[i] ": " names
        }
        # An entry is done: its names, and the commands it is for.
        function entry_done(    name) {
            if (names == "") return
            print "names: " names
            if (list != "") for_commands(list, names)
            else for (name in is_command) print "option " name ": " names
            names = list = ""
        }
        /^[A-Z]/ { entry_done(); section = $0; first_synopsis = section == "SYNOPSIS"; next }
        section == "SYNOPSIS" && /^ +inffile/ {
            line = squeezed($0)
            if (first_synopsis) print "usage inffile: " line
            first_synopsis = 0
            if (!($2 in is_command)) next
            print "command: " $2
            print "operands " $2 ": " operands_of(line)
            split("", named)
            options_named(line, named)
            for (name in named) print "synopsis option " $2 ": " name
        }
        section == "COMMANDS" && /^       [^ ]/ { print "usage " $1 ": inffile " squeezed($0) }
        section == "OPTIONS" && /^       -/ {
            entry_done()
            title = squeezed($0)
            if ((start = index(title, "(")) > 0) {
                list = substr(title, start, index(title, ")") - start)
                title = substr(title, 1, start - 1)
            }
            n = split(title, word, / |, /)
            for (i = 1; i <= n; ++i) {
                if (word[i] !~ /^-/) continue
                sub(/=.*/, "", word[i])
                names = names == "" ? word[i] : names " " word[i]
            }
            body = 1
            next
        }
        section == "OPTIONS" && body && /^ +[^ ]/ {
            text = squeezed($0)
            if (list == "" && text ~ /^\(/) list = substr(text, 1, index(text, ")"))
            body = 0
        }
        END { entry_done() }
    ' "$work/page.text"
}

# README's table: each row a command and its usage line ("\|" is "|").
readme_facts() {
    sed -n 's/^| `\(inffile \([a-z-]*\) [^`]*\)` |.*/usage \2: \1/p' "$readme" | sed 's/\\|/|/g'
    sed -n 's/^| `inffile \([a-z-]*\) .*/command: \1/p' "$readme"
}

# Lines of the first list missing from the second, each said with what.
missing() {
    comm -23 "$1" "$2" | while IFS= read -r fact; do
        printf '%s\n' "$3: $fact"
    done
}

"$@" --help >"$work/help.inffile" || { echo "'$* --help' failed" >&2; exit 1; }
status=0
help_facts inffile <"$work/help.inffile" >"$work/help" || status=1
commands=$(sed -n 's/^command: //p' "$work/help")
[ -n "$commands" ] || { echo "'$* --help' lists no commands" >&2; exit 1; }
for command in $commands; do
    "$@" "$command" --help >"$work/help.$command" || { echo "'$* $command --help' failed" >&2; exit 1; }
    help_facts "$command" <"$work/help.$command" >>"$work/help" || status=1
done
page_facts "$commands" >"$work/page" || { echo "cannot format $page" >&2; exit 1; }
readme_facts >"$work/readme"

for list in help page readme; do
    sort -u "$work/$list" -o "$work/$list"
done
grep -E '^(command|usage [a-z-]+):' "$work/help" | grep -v '^usage inffile:' >"$work/help.readme"
{
    missing "$work/help" "$work/page" "in --help but not in $page"
    missing "$work/page" "$work/help" "in $page but not in --help"
    missing "$work/help.readme" "$work/readme" "in --help but not in README's table"
    missing "$work/readme" "$work/help.readme" "in README's table but not in --help"
} >"$work/differences"
if [ -s "$work/differences" ]; then
    cat "$work/differences" >&2
    status=1
fi
[ "$status" -eq 0 ] || exit 1
echo "--help, $page and README's table agree on the $(echo $commands | wc -w) commands and their options"
