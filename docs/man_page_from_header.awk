# Writes the manual page libinffile(3) from include/inffile.h, so that the
# page says what the header says and nothing else: the header is the one
# place where the library's behaviour is written down.
#
#   awk -v version=1.0.0 -v output=libinffile.3 -f man_page_from_header.awk include/inffile.h
#
# It reads the header's shape, not its words:
# - the first comment is the overview, its first line "inffile.h - what it
#   does"; a line underlined with dashes is a heading;
# - a comment before "#define INF_..." describes that constant;
# - a comment whose first line is "name - what it does" describes the
#   function declared after it; "word: text" lines are its arguments;
# - in any comment, a blank line ends a paragraph and "- " begins a bullet.

# Text as roff input: backslashes escaped, one sentence a line (roff's own
# rule for where a sentence ends), and no line taken for a request.
function roff(text,    parts, n, i, out) {
    gsub(/\\/, "\\e", text)
    gsub(/[.?]  +/, "&\n", text)
    gsub(/ +\n/, "\n", text)
    n = split(text, parts, "\n")
    out = ""
    for (i = 1; i <= n; i++) {
        sub(/^[.']/, "\\\\&&", parts[i])
        out = out (i > 1 ? "\n" : "") parts[i]
    }
    return out
}

# A paragraph break before body, unless it begins with a request of its own.
function paragraph(body) {
    if (body == "" || body ~ /^\.(TP|IP|PP|SS)/) {
        return body
    }
    return ".PP\n" body
}

# The text of a comment line, without its " * " or " */".
function comment_text(line) {
    sub(/^ *\/?\*+\/? ?/, "", line)
    sub(/ *\*\/ *$/, "", line)
    return line
}

# Formats the lines lines[first..last] of one comment as paragraphs,
# headings, bullets and argument lists.
function format(first, last,    i, line, next_line, out, mode, word) {
    out = ""
    mode = "start"
    for (i = first; i <= last; i++) {
        line = lines[i]
        next_line = (i < last) ? lines[i + 1] : ""
        if (line ~ /^ *$/) {
            if (mode != "start") {
                mode = "break"
            }
            continue
        }
        if (next_line ~ /^-+$/) {
            out = out ".SS " roff(line) "\n"
            mode = "start"
            i++
            continue
        }
        if (line ~ /^- /) {
            sub(/^- /, "", line)
            out = out ".IP \\(bu 2\n" roff(line) "\n"
            mode = "bullet"
            continue
        }
        if (line ~ /^[a-z_]+: +[^ ]/ && (mode == "start" || mode == "break" || mode == "argument")) {
            word = line
            sub(/:.*/, "", word)
            sub(/^[a-z_]+: +/, "", line)
            out = out ".TP\n.I " word "\n" roff(line) "\n"
            mode = "argument"
            continue
        }
        if (line ~ /^  +[^ ]/ && (mode == "bullet" || mode == "argument")) {
            sub(/^ +/, "", line)
            out = out roff(line) "\n"
            continue
        }
        if (mode == "break" || mode == "bullet" || mode == "argument") {
            out = out ".PP\n"
        }
        out = out roff(line) "\n"
        mode = "text"
    }
    return out
}

BEGIN {
    in_comment = 0
    comments = 0
    functions = ""
    names = ""
    synopsis = ""
    constants = ""
    overview = ""
    summary = ""
}

/^\/\*/ {
    in_comment = 1
    count = 0
    if ($0 !~ /^\/\* *$/) {
        lines[++count] = comment_text($0)
    }
    if ($0 ~ /\*\/ *$/) {
        in_comment = 0
        comment_done = 1
    }
    next
}

in_comment {
    if ($0 ~ /^ *\*\/ *$/) {
        in_comment = 0
        comment_done = 1
        next
    }
    lines[++count] = comment_text($0)
    if ($0 ~ /\*\/ *$/) {
        in_comment = 0
        comment_done = 1
    }
    next
}

comment_done && ++comments == 1 {
    # The overview: "inffile.h - what the library does".
    summary = lines[1]
    sub(/^[^ ]+ - /, "", summary)
    sub(/\.$/, "", summary)
    overview = format(2, count)
    comment_done = 0
}

/^#define INF_[A-Z_]+ / {
    if (comment_done) {
        value = $0
        sub(/^#define [A-Z_]+ +/, "", value)
        constants = constants ".TP\n\\fB" $2 "\\fP " roff(value) "\n" format(1, count)
    }
    comment_done = 0
    next
}

/^INFFILE_EXPORT / {
    declaration = $0
    while (declaration !~ /;/ && (getline more) > 0) {
        declaration = declaration "\n" more
    }
    sub(/^INFFILE_EXPORT /, "", declaration)
    # The declaration's continuation lines were aligned under the export
    # macro; keep them aligned under the parenthesis.
    gsub(/\n               /, "\n", declaration)
    synopsis = synopsis ".PP\n" roff(declaration) "\n"
    if (comment_done && lines[1] ~ /^[a-z_0-9]+ - /) {
        name = lines[1]
        sub(/ - .*/, "", name)
        rest = lines[1]
        sub(/^[a-z_0-9]+ - /, "", rest)
        # The summary may run on to the next line.
        first = 2
        while (first <= count && lines[first] !~ /^ *$/) {
            rest = rest " " lines[first]
            first++
        }
        names = names ", " name
        if (rest ~ /^[a-z]+[ ,.?]/) {
            rest = toupper(substr(rest, 1, 1)) substr(rest, 2)
        }
        functions = functions ".SS " name "()\n" roff(rest) "\n" paragraph(format(first, count))
    }
    comment_done = 0
    next
}

/^[^ \/*]/ && !/^$/ {
    comment_done = 0
}

END {
    printf ".\\\" Written from include/inffile.h by docs/man_page_from_header.awk: edit the header.\n" > output
    printf ".TH LIBINFFILE 3 \"\" \"libinffile %s\" \"Library Functions Manual\"\n", version > output
    printf ".nh\n.ad l\n" > output
    printf ".SH NAME\nlibinffile%s \\- %s\n", names, roff(summary) > output
    printf ".SH LIBRARY\nlibinffile\n.RI ( libinffile.so \", \" \\-linffile )\n" > output
    printf ".SH SYNOPSIS\n.nf\n.B #include <inffile.h>\n%s.fi\n", synopsis > output
    printf ".SH DESCRIPTION\n%s", overview > output
    printf ".SH FUNCTIONS\n%s", functions > output
    printf ".SH CONSTANTS\n%s", constants > output
    printf ".SH SEE ALSO\n.BR inffile (1)\n" > output
}
