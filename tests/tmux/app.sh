#!/usr/bin/env bash
# kelter app in a real terminal (tmux, 80 x 25): a program's ? output on the
# emulated screen, a key read with INKEY(0), QUIT with status 0; the
# terminal's mouse as the emulated one, read by the library's mouse services
# in a procedure; a form of GETs filled in and a MENU TO chosen with the
# terminal's keys; and a runtime error told after the terminal is given
# back, with status 1.
source "$(dirname "$0")/lib.sh"
prg=$(mktemp --suffix=.prg)
bad=$(mktemp --suffix=.prg)
mouse=$(mktemp --suffix=.prg)
form=$(mktemp --suffix=.prg)
trap 'rm -f "$prg" "$bad" "$mouse" "$form"; cleanup' EXIT
cat > "$prg" <<'PRG'
* Greets, waits for a key, shows it, and quits on the second.
PROCEDURE Main
   LOCAL nKey
   ? "Grüß Gott", 42
   nKey := INKEY(0)
   ? "Taste", CHR(nKey)
   INKEY(0)
   QUIT
PRG
cat > "$mouse" <<'PRG'
* Shows the pointer as @, waits for a button and tells which.
PROCEDURE Main
   LOCAL nButtons
   RESETMOUSE()
   MOUSCURSOR(64, 0, 15)
   SHOWMOUSE()
   ? "Maus bereit"
   DO WHILE (nButtons := MOUSEKEY()) == 0
   ENDDO
   ? "Knopf", nButtons
   INKEY(0)
   QUIT
PRG
cat > "$form" <<'PRG'
* A form of two GETs, then a menu; shows what was entered and chosen.
PROCEDURE Main
   LOCAL cWein := SPACE(12), nJahr := 0, nWahl := 1
   CLEAR
   @ 2, 2 SAY "Wein:" GET cWein PICTURE "@!"
   @ 3, 2 SAY "Jahr:" GET nJahr PICTURE "9999" VALID nJahr > 1900
   READ
   @ 5, 2 PROMPT "Behalten"
   @ 6, 2 PROMPT "Verwerfen"
   MENU TO nWahl
   @ 8, 2 SAY TRIM(cWein) + "/" + STR(nJahr, 4) + "/" + STR(nWahl, 1)
   INKEY(0)
   QUIT
PRG
printf 'FUNCTION Main()\n   RETURN Total(1)\nFUNCTION Total(a)\n   RETURN a + "x"\n' > "$bad"

start 80 25 "$KELTER app $prg"
wait_for "Grüß Gott         42"
[[ $(flag alternate_on) == 1 ]] || fail "not on the alternate screen"
keys x
wait_for "Taste x"
keys q
wait_for "EXITED rc=0"
[[ $(flag alternate_on) == 0 ]] || fail "still on the alternate screen"
cleanup
sleep 0.3

# A right click at column 41, row 11 of the terminal: the pointer is there.
start 80 25 "$KELTER app $mouse"
wait_for "Maus bereit"
raw $'\e[<2;41;11M'
raw $'\e[<2;41;11m'
wait_for "Knopf          2"
[[ $(screen | sed -n 11p | cut -c41) == "@" ]] || fail "no pointer at row 11, column 41"
keys q
wait_for "EXITED rc=0"
cleanup
sleep 0.3

# The form: typed text in upper case, a VALID that refuses 1800, Up and
# Down between the GETs, then the second prompt by its first letter.
start 80 25 "$KELTER app $form"
wait_for "Wein:"
raw "riesling"
keys Enter
wait_for "Wein: RIESLING"
raw "1800"
wait_for "Jahr: 1800"
keys BSpace BSpace BSpace BSpace
raw "1985"
wait_for "Jahr: 1985"
wait_for "Behalten"
raw "v"
wait_for "RIESLING/1985/2"
keys q
wait_for "EXITED rc=0"
cleanup
sleep 0.3

start 80 25 "$KELTER app $bad"
wait_for "EXITED rc=1"
wait_for "kelter app: error: type mismatch: + (N, C) in TOTAL"
[[ $(flag alternate_on) == 0 ]] || fail "the error left the alternate screen on"
echo ok
