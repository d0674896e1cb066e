cmake_minimum_required(VERSION 3.25)
# Writes the man page of the launcher from its --help text (cmake -P, with HELP, OUT,
# VERSION and ASSETS, the installed assets folder, set), so the page lists exactly the
# options, keys and exit codes the program has. FILES and ENVIRONMENT are written here.
file(STRINGS ${HELP} lines)

# Help sections: the description up to the first blank line, then "Title:" lines each
# opening a table of "  NAME  words" entries (words go on below at 24 columns).
set(description "")
set(section description)
set(entries_options "")
set(entries_keys "")
set(entries_exit "")
set(entry_name "")
set(entry_words "")
macro(flush_entry)
  if(NOT entry_name STREQUAL "")
    string(STRIP "${entry_words}" entry_words)
    string(APPEND entries_${section} "${entry_name}\t${entry_words}\n")
  endif()
  set(entry_name "")
  set(entry_words "")
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^Usage: ")
    continue()
  elseif(line STREQUAL "Options:")
    flush_entry()
    set(section options)
  elseif(line STREQUAL "Keys in the window:")
    flush_entry()
    set(section keys)
  elseif(line STREQUAL "Exit status:")
    flush_entry()
    set(section exit)
  elseif(section STREQUAL "description")
    string(APPEND description "${line}\n")
  elseif(line MATCHES "^  ([^ ]|[^ ].*[^ ])   *(.*)$")
    flush_entry()
    set(entry_name "${CMAKE_MATCH_1}")
    set(entry_words "${CMAKE_MATCH_2}")
  elseif(line MATCHES "^                        (.*)$")
    string(APPEND entry_words " ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ].*)$")
    flush_entry()
    set(entry_name "${CMAKE_MATCH_1}")
  endif()
endforeach()
flush_entry()
string(STRIP "${description}" description)

# Troff text: backslashes doubled, minus signs escaped; a leading dot or quote guarded.
function(troff out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(entries out list)
  string(REGEX REPLACE "\n$" "" list "${list}")
  string(REPLACE ";" "\\;" list "${list}")
  string(REPLACE "\n" ";" list "${list}")
  set(text "")
  foreach(entry IN LISTS list)
    string(FIND "${entry}" "\t" tab)
    string(SUBSTRING "${entry}" 0 ${tab} name)
    math(EXPR after "${tab} + 1")
    string(SUBSTRING "${entry}" ${after} -1 words)
    troff(name "${name}")
    troff(words "${words}")
    string(APPEND text ".TP\n.B ${name}\n${words}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Defaults that name this machine's folders become the installed game's.
string(REGEX REPLACE "\\(default: /[^)]*/assets\\)" "(default: ${ASSETS})" entries_options "${entries_options}")
string(REGEX REPLACE "\\(default: /[^)]*/oxbow-blocks\\)" "(default: $XDG_DATA_HOME/oxbow-blocks, else ~/.local/share/oxbow-blocks)"
       entries_options "${entries_options}")
entries(options "${entries_options}")
entries(keys "${entries_keys}")
entries(exit "${entries_exit}")
troff(description "${description}")

file(WRITE ${OUT} ".TH OXBOW-BLOCKS 6 \"\" \"oxbow-blocks ${VERSION}\" \"Games\"
.SH NAME
oxbow-blocks \\- a block puzzle on a 10 x 10 board
.SH SYNOPSIS
.B oxbow-blocks
[\\fIOPTION\\fR]...
.SH DESCRIPTION
${description}
Three pieces are offered below the board; drag them onto it.
Full rows and columns clear and score.
.SH OPTIONS
${options}.SH KEYS
${keys}.SH FILES
.TP
\\fI\\%$XDG_DATA_HOME/oxbow\\-blocks/\\fR (else \\fI\\%~/.local/share/oxbow\\-blocks/\\fR)
The data folder: the settings store \\fIsettings.json\\fR (progress, records, jewels and
items), the Play Games stand-in's \\fIplaygames.json\\fR and every file the game writes.
.TP
\\fI\\%$XDG_CONFIG_HOME/oxbow\\-blocks/window.json\\fR (else \\fI\\%~/.config/oxbow\\-blocks/window.json\\fR)
The window's size, place and fullscreen state, kept between runs.
.TP
\\fI\\%$(xdg\\-user\\-dir PICTURES)/Oxbow Blocks/\\fR (else \\fI\\%~/Pictures/Oxbow Blocks/\\fR)
Pictures the game saves to the album.
.TP
.I ${ASSETS}/
The game's assets (a moved install: the same folder below its prefix).
.SH ENVIRONMENT
.TP
.B JAVA_HOME
The Java runtime whose VM runs the host (its \\fIlib/server/libjvm.so\\fR); unset, the
system's default Java.
.TP
.B XDG_DATA_HOME\\fR, \\fBXDG_CONFIG_HOME\\fR, \\fBHOME
Where the data folder and the window's file are kept (an XDG folder only when it is an
absolute path).
.TP
.B DISPLAY\\fR, \\fBWAYLAND_DISPLAY
With neither set, the game runs headless self-play instead of opening a window.
.TP
.B OX_CHECK_JNI
Set: the Java VM checks every JNI call (\\-Xcheck:jni).
.TP
.B OX_SYSTEM_LOG
Set: the game's system log lines go to standard error.
.SH EXIT STATUS
${exit}.SH SEE ALSO
.BR xdg\\-user\\-dir (1)
")
