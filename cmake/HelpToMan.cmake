cmake_minimum_required(VERSION 3.25)
# Writes the man page of the launcher from its --help text (cmake -P, with HELP, OUT and
# VERSION set), so the page lists exactly the options the program has.
file(STRINGS ${HELP} lines)
list(GET lines 0 summary)
set(options "")
set(keys "")
set(in_keys FALSE)
foreach(line IN LISTS lines)
  # The keys: the lines after the "Keys" heading, each the keys and what they do.
  if(line MATCHES "^Keys")
    set(in_keys TRUE)
    continue()
  endif()
  if(in_keys)
    if(line MATCHES "^  (.*[^ ])  +(.*)$")
      string(APPEND keys ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_2}\n")
    endif()
    continue()
  endif()
  # An option line: the flags and their argument, then the words (on the same line or the next).
  if(line MATCHES "^  (-[^ ].*[^ ]) +  +(.*)$")
    string(APPEND options ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_2}\n")
  elseif(line MATCHES "^  (-[^ ].*[^ ])$")
    string(APPEND options ".TP\n.B ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^        +(.*)$")
    string(APPEND options "${CMAKE_MATCH_1}\n")
  endif()
endforeach()
# Defaults that name this machine's folders become the installed game's.
string(REGEX REPLACE "--assets TEXT=[^\n]*" "--assets TEXT" options "${options}")
string(REGEX REPLACE "\\(default: /[^)]*\\)" "(default: $XDG_DATA_HOME/oxbow-blocks, else ~/.local/share/oxbow-blocks)"
       options "${options}")
string(REPLACE "\\" "\\\\" options "${options}")
string(REPLACE "-" "\\-" options "${options}")
string(REPLACE "-" "\\-" keys "${keys}")
file(WRITE ${OUT} ".TH OXBOW-BLOCKS 6 \"\" \"oxbow-blocks ${VERSION}\" \"Games\"
.SH NAME
oxbow-blocks \\- a block puzzle on a 10 x 10 board
.SH SYNOPSIS
.B oxbow-blocks
[\\fIOPTIONS\\fR]
.SH DESCRIPTION
${summary}
Three pieces are offered below the board; drag them onto it with the left mouse button.
Full rows and columns clear and score. The keyboard and a game controller play too (KEYS).
.SH OPTIONS
${options}.SH KEYS
A game controller's buttons are in brackets.
${keys}.SH FILES
.TP
.I $XDG_DATA_HOME/oxbow-blocks/ \\fR(else \\fI~/.local/share/oxbow-blocks/\\fR)
The settings store (progress, records, jewels and items) and every file the game writes.
.TP
.I /usr/share/oxbow-blocks/
The game's assets and the host classes.
")
