#!/usr/bin/env bash
# The wine-cellar application's data side used as a person would, in a real
# terminal (tmux, 80 x 25): a wine added through the form (a wrong vintage
# refused), edited from the list, stock booked in and out (out below zero
# refused), searched for, deleted, the stock report viewed and printed, a
# backup without a diskette and with one, a restore, quitting and finding
# the data again at the next start. A small menu of MENU TO stands in front
# of the procedures; the data folder is drive C, a folder drive A.
source "$(dirname "$0")/lib.sh"
APP=$(cd "$(dirname "$0")/../../apps/cellar" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"; cleanup' EXIT
mkdir -p "$work/data" "$work/a"
cat > "$work/start.prg" <<'PRG'
* A menu of the data procedures, for the test.
PROCEDURE Start
   PUBLIC lMaus, lMono, lNurLesen, aWeine, aFarbe, nSchema, lUhr, lZeiger
   LOCAL nWahl := 1, nRunde := 0
   STORE .F. TO lMaus, lMono, lNurLesen, lUhr, lZeiger
   aWeine := {}
   nSchema := 1
   aFarbe := FarbSchema(nSchema)
   DatenLaden()
   DO WHILE .T.
      CLS
      @ 1, 2 PROMPT "1 Neu"
      @ 2, 2 PROMPT "2 Liste"
      @ 3, 2 PROMPT "3 Suchen"
      @ 4, 2 PROMPT "4 Loeschen"
      @ 5, 2 PROMPT "5 Einlagern"
      @ 6, 2 PROMPT "6 Auslagern"
      @ 7, 2 PROMPT "7 Bestandsliste"
      @ 8, 2 PROMPT "8 Drucken"
      @ 9, 2 PROMPT "9 Sichern"
      @ 10, 2 PROMPT "R Ruecksichern"
      * Tells the test that the menu waits (boxes close with an animation
      * that a key typed meanwhile would only cut short).
      @ 12, 2 SAY "Runde " + LTRIM(STR(++nRunde)) + "."
      MENU TO nWahl
      DO CASE
      CASE nWahl == 0
         EXIT
      CASE nWahl == 1
         WeinNeu()
      CASE nWahl == 2
         WeinListe()
      CASE nWahl == 3
         WeinSuche()
      CASE nWahl == 4
         WeinLoesch()
      CASE nWahl == 5
         Einlagern()
      CASE nWahl == 6
         Auslagern()
      CASE nWahl == 7
         BestListe()
      CASE nWahl == 8
         Drucken()
      CASE nWahl == 9
         Sichern()
      CASE nWahl == 10
         RueckSich()
      ENDCASE
   ENDDO
   QUIT
PRG
files="$work/start.prg $APP/kellerbuch.prg $APP/farben.prg $APP/berichte.prg $APP/lager.prg $APP/sichern.prg $APP/weine.prg"
dat="$work/data/KELLER.DAT"
has() { grep -qaF -- "$1" "$dat" || fail "KELLER.DAT lacks: $1"; }
lacks() { ! grep -qaF -- "$1" "$dat" || fail "KELLER.DAT still has: $1"; }
TAB=$'\t'

# The first start writes the sample wines.
start 80 25 "$KELTER app $files --drive C=$work/data"
wait_for "1 Neu"
[[ $(grep -c $'\r$' "$dat") == 12 ]] || fail "not twelve sample lines"

# A new wine; the vintage 1800 is refused on the status row.
wait_for "Runde 1."
raw 1
wait_for "Neuer Wein"
raw "Scheurebe Kabinett"; keys Enter
raw "Scheurebe"; keys Enter
raw "1800"
wait_for "Jahrgang 1900 bis"
keys Home C-y
raw "1993Rheinhessen"; keys Enter
raw "W24"; keys Enter
raw "7.5"; keys Enter
wait_for "Scheurebe Kabinett ist erfasst."
keys Enter
wait_gone "ist erfasst"
has "Scheurebe Kabinett${TAB}Scheurebe${TAB}1993${TAB}Rheinhessen${TAB}W${TAB}24${TAB}7.50"

# Edited from the list: the bottles to 30.
wait_for "Runde 2."
raw 2
wait_for " Weinliste ═"
keys End Enter
wait_for "Wein bearbeiten"
keys Down Down Down Down Down
raw "30"; keys Enter Enter
wait_for "Scheurebe Kabinett              1993     30 Fl."
keys Escape
wait_gone "Weinliste"
has "${TAB}W${TAB}30${TAB}7.50"

# Booked in, then out: 40 of 36 is refused, 36 goes.
wait_for "Runde 3."
raw 5
wait_for " Einlagern ═"
keys End Enter
wait_for "Flaschen ein"
raw "6"; keys Enter
wait_for "jetzt 36 Flaschen am Lager."
keys Enter
wait_for "Runde 4."
raw 6
wait_for " Auslagern ═"
keys End Enter
wait_for "Flaschen aus"
raw "40"; keys Enter
wait_for "Nur 36 Flaschen am Lager"
keys Home C-y
raw "36"; keys Enter
wait_for "jetzt 0 Flaschen am Lager."
keys Enter
has "${TAB}W${TAB}0${TAB}7.50"

# Searched for, then deleted after the question.
wait_for "Runde 5."
raw 3
wait_for " Wein suchen ═"
raw "scheu"; keys Enter
wait_for "1 gefunden"
keys Escape
wait_for "Runde 6."
raw 4
wait_for " Wein löschen ═"
keys End Enter
wait_for "Scheurebe Kabinett löschen?"
raw j
wait_for "Runde 7."
lacks "Scheurebe"

# The stock report in the viewer, then on the printer.
wait_for "Runde 7."
raw 7
wait_for "Kellerbuch - Bestandsliste"
wait_for "12 Weine"
keys Escape
wait_for "Runde 8."
raw 8
wait_for "Die Bestandsliste ist gedruckt."
keys Enter

# No diskette in A: a message; then quit.
wait_for "Runde 9."
raw 9
wait_for "Bitte eine Diskette in Laufwerk A: einlegen."
keys Enter
wait_for "Runde 10."
keys Escape
wait_for "EXITED rc=0"
cleanup
sleep 0.3

# Started again with a diskette: the data is there, the backup copies it,
# the restore brings back what the diskette holds.
start 80 25 "$KELTER app $files --drive C=$work/data --drive A=$work/a"
wait_for "Runde 1."
raw 9
wait_for "Die Daten sind auf der Diskette in A: gesichert:"
keys Enter
cmp -s "$dat" "$work/a/KELLER.DAT" || fail "the backup differs from the data"
printf 'Tavel\tGrenache\t1993\tRhone\tO\t8\t9.80\r\n' > "$work/a/KELLER.DAT"
wait_for "Runde 2."
raw R
wait_for "Die Sicherung (1 Wein)"
raw j
wait_for "Die Sicherung ist zurückgeholt: 1 Wein."
keys Enter
[[ $(cat "$dat") == $'Tavel\tGrenache\t1993\tRhone\tO\t8\t9.80\r' ]] || fail "not restored"
[[ -f "$work/data/KELLER.BAK" ]] || fail "no KELLER.BAK"
wait_for "Runde 3."
keys Escape
wait_for "EXITED rc=0"
cleanup
sleep 0.3

start 80 25 "$KELTER app $files --drive C=$work/data"
wait_for "Runde 1."
raw 2
wait_for "Tavel"
keys Escape
wait_for "Runde 2."
keys Escape
wait_for "EXITED rc=0"
echo ok
