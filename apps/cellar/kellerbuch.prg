* Kellerbuch: the wine-cellar application. This file holds its start, the
* desktop, the menu tree on the library's menu engine and its loop, help,
* the information and About boxes, and the helpers every part of it uses:
* the input wait and the message and question boxes.

PROCEDURE Kellerbuch
   PUBLIC lMaus, lMono, lNurLesen, aWeine, aFarbe, nSchema, lUhr, lZeiger
   LOCAL cBild := SAVESCREEN(0, 0, 24, 79), lEnde := .F.
   PRIVATE aMenues
   lMono := GETENV("KELLER_MONO") == "1"
   lNurLesen := GETENV("KELLER_NURLESEN") == "1"
   lMaus := RESETMOUSE()
   lZeiger := .F.
   aWeine := {}
   nSchema := 1
   FarbLaden()
   MNUINIT()
   MNUHIDCURS()
   MNUADDKEY(-9)
   MNUADDKEY(27)
   SET KEY 28 TO Hilfe
   lUhr := CLOCK(0, 72, .T., "N/W")
   * The desktop first, so that what loading the data has to say shows on it.
   Farbwahl()
   Schreibtisch()
   Rufe("DatenLaden")
   IF lNurLesen
      Meldung({"Ein anderes Kellerbuch hat die Daten geöffnet:", ;
               "sie sind nur zum Lesen da."})
   ENDIF
   DO WHILE !lEnde
      Farbwahl()
      Schreibtisch()
      IF lMaus
         SHOWMOUSE()
         MNUCHKMOUS()
      ENDIF
      lEnde := Menues()
      IF lMaus
         HIDEMOUSE()
      ENDIF
   ENDDO
   CLOCK()
   SET KEY 28 TO
   MNUCLRKEY(0)
   MNUCLOSE()
   IMBOX(0, 0, 24, 79, cBild, 0)
   MNURSTCURS()
   RETURN

* The colour set now in use: the mono attribute sets, or the chosen scheme.
* Builds the menus in those colours and sets the colours of the language's
* own screens (READ, ACHOICE) to match.
PROCEDURE Farbwahl
   aFarbe := IIF(lMono, MonoFarben(), FarbSchema(nSchema))
   MNUSETMONO(IIF(lMono, 1, 0))
   IF lMaus .AND. !lZeiger
      * The pointer is on from the start, so that the engine and MOUSEKEY see
      * the mouse, but until the user first uses the mouse it keeps the cell
      * under it as it is: it sits at the screen's centre, over the desktop's
      * text. (The terminal reports a movement only with a button held, so
      * the first button is the first use there is to see.)
      MOUSCURSOR(0, 127, 0)
   ENDIF
   SETCOLOR(aFarbe[12])
   MenuesBauen()
   RETURN

* The desktop under the menus: the pattern, the bar row, the title box and
* the status line.
PROCEDURE Schreibtisch
   IF lMaus
      HIDEMOUSE()
   ENDIF
   ATT(1, 0, 23, 79, aFarbe[1], CHR(177))
   ATT(0, 0, 0, 79, aFarbe[2], " ")
   XBXX(8, 19, 14, 60, aFarbe[5], 3, aFarbe[11], "╔═╗║╝═╚║ ", 0)
   Mitte(10, "K E L L E R B U C H", aFarbe[6])
   Mitte(11, "Weinkeller-Verwaltung", aFarbe[7])
   Mitte(12, "Vorführung der Menüs", aFarbe[8])
   PRNT(24, 0, PADR(" F1 Hilfe  F10 Ende  Esc zurück  " + CHR(27) + CHR(26) + ;
        CHR(24) + CHR(25) + " wählen  Enter öffnen  Alt+Buchstabe Menü", 80), aFarbe[2])
   RETURN

* A text centred in the title box's columns 19 to 60.
PROCEDURE Mitte(nZeile, cText, nFarbe)
   PRNT(nZeile, 19 + INT((42 - LEN(cText)) / 2), cText, nFarbe)
   RETURN

* --- The menu tree -------------------------------------------------------

* A menu descriptor as the engine's bytes: the header fields stored as
* value + 1, the current item (the first), the item records (length, submenu,
* position, hot-key position, state, key low and high byte, text) and an
* empty title. aPunkte holds {text, key, position, hot key, state, submenu}.
FUNCTION Deskriptor(nL, nO, nR, nU, nRicht, nRahmen, nSchatten, aF, aM, nEltern, aPunkte)
   LOCAL cB := "", i, p
   FOR i := 1 TO 7
      cB += CHR({nL, nO, nR, nU, nRicht, nRahmen, nSchatten}[i] + 1)
   NEXT
   FOR i := 1 TO 8
      cB += CHR(aF[i] + 1)
   NEXT
   FOR i := 1 TO 8
      cB += CHR(aM[i] + 1)
   NEXT
   cB += CHR(nEltern + 1) + CHR(LEN(aPunkte) + 1) + CHR(1)
   FOR i := 1 TO LEN(aPunkte)
      p := aPunkte[i]
      cB += CHR(LEN(p[1]) + 7) + CHR(p[6]) + CHR(p[3]) + CHR(p[4]) + CHR(p[5]) + ;
            CHR(p[2] % 256) + CHR(INT(p[2] / 256)) + p[1]
   NEXT
   RETURN cB + CHR(1)

* A framed pull-down with a shadow, its top-left corner at nOben, nLinks.
* aTexte holds {text with ~ before the hot key, key, submenu, disabled}.
FUNCTION Abrollen(nEltern, nOben, nLinks, aTexte)
   LOCAL aPunkte := {}, nBreit := 0, i, cText, nHot
   FOR i := 1 TO LEN(aTexte)
      cText := aTexte[i][1]
      nHot := MAX(AT("~", cText), 1)
      cText := STRTRAN(cText, "~", "")
      nBreit := MAX(nBreit, LEN(cText))
      AADD(aPunkte, {cText, aTexte[i][2], i, nHot, IIF(aTexte[i][4], 2, 1), aTexte[i][3]})
   NEXT
   * The bar covers the columns between the frame: a blank, the text, a blank.
   RETURN Deskriptor(nLinks, nOben, nLinks + nBreit + 3, nOben + LEN(aTexte) + 1, 0, 0, 1, ;
                     aFarbe[4], MonoFarben()[4], nEltern, aPunkte)

* The menus in the colours of aFarbe: 1 the main menu on row 0, 2 to 5 its
* pull-downs, 6 the grapes' menu hanging off Weine's Rebsorten item.
PROCEDURE MenuesBauen
   aMenues := Array(6)
   aMenues[1] := Deskriptor(0, 0, 79, 0, 1, 10, 0, aFarbe[3], MonoFarben()[3], 0, ;
      {{" Weine ", 1, 3, 2, 1, 2}, {" Lager ", 2, 11, 2, 1, 3}, ;
       {" Berichte ", 3, 19, 2, 1, 4}, {" Extras ", 4, 30, 3, 1, 5}, ;
       {" Ende ", 5, 39, 2, 1, 0}})
   aMenues[2] := Abrollen(1, 1, 2, ;
      {{"~Neuer Wein ...", 101, 0, .F.}, {"Wein ~suchen ...", 102, 0, .F.}, ;
       {"Wein~liste", 103, 0, .F.}, {"~Rebsorten", 104, 6, .F.}, ;
       {"Wein l~öschen", 105, 0, .F.}, {"~Etiketten drucken", 106, 0, .T.}})
   aMenues[3] := Abrollen(1, 1, 10, ;
      {{"Best~ände", 201, 0, .F.}, {"~Einlagern", 202, 0, .F.}, ;
       {"~Auslagern", 203, 0, .F.}, {"~Inventur", 204, 0, .T.}})
   aMenues[4] := Abrollen(1, 1, 18, ;
      {{"~Bestandsliste", 301, 0, .F.}, {"Nach ~Jahrgängen", 302, 0, .F.}, ;
       {"~Trinkreife", 303, 0, .F.}, {"~Drucken ...", 304, 0, .F.}})
   aMenues[5] := Abrollen(1, 1, 29, ;
      {{"~Systeminformation", 401, 0, .F.}, {"~Farben einstellen ...", 405, 0, .F.}, ;
       {"Farbe/~Monochrom", 402, 0, .F.}, {"~Uhr ein/aus", 403, 0, .F.}, ;
       {"~Datensicherung", 406, 0, .F.}, {"~Rücksicherung", 407, 0, .F.}, ;
       {"~Über Kellerbuch", 404, 0, .F.}})
   aMenues[6] := Abrollen(2, 5, 21, ;
      {{"~Rotweine", 111, 0, .F.}, {"~Weißweine", 112, 0, .F.}, ;
       {"R~oséweine", 113, 0, .F.}, {"~Schaumweine", 114, 0, .F.}})
   RETURN

* --- The menu loop ---------------------------------------------------------

* Runs the menus until the user quits (.T.) or everything must be drawn again
* in other colours (.F.).
FUNCTION Menues()
   LOCAL nTaste, lEnde := .F.
   PRIVATE aFenster := {}, lNeu := .F.
   MenueAuf()
   DO WHILE !lEnde .AND. !lNeu
      nTaste := Eingabe()
      IF nTaste == 0
         lEnde := Klick()
      ELSE
         lEnde := Taste(nTaste)
      ENDIF
   ENDDO
   DO WHILE LEN(aFenster) > 0
      MenueZu()
   ENDDO
   RETURN lEnde

* The current item's submenu (or, at the start, the main menu) made current,
* the screen under its window kept and the menu drawn; .F. when the item has
* no submenu.
FUNCTION MenueAuf()
   LOCAL cUnter
   IF !MNUPUSH(aMenues)
      RETURN .F.
   ENDIF
   cUnter := SPACE(MNUWINSIZE())
   MNUSAVEWIN(cUnter)
   MNUDRAWWIN()
   MNUDRAWMNU()
   AADD(aFenster, cUnter)
   RETURN .T.

PROCEDURE MenueZu
   MNUPOP(aMenues)
   MNURESTWIN(aFenster[LEN(aFenster)])
   ASIZE(aFenster, LEN(aFenster) - 1)
   RETURN

* The current item chosen: its submenu opened, or what it stands for done.
FUNCTION Waehlen()
   IF MenueAuf()
      RETURN .F.
   ENDIF
   RETURN Ausfuehren(MNUGETKEY())

PROCEDURE Balken(lVor)
   IF lVor
      MNUINCBAR()
   ELSE
      MNUDECBAR()
   ENDIF
   MNUDRAWMNU()
   RETURN

* From a pull-down of the main menu on to its neighbour's, round the ends:
* past Ende, which has none, to the next item that opens one.
FUNCTION Nachbar(lVor)
   LOCAL i
   MenueZu()
   FOR i := 1 TO 5
      Balken(lVor)
      IF MenueAuf()
         EXIT
      ENDIF
   NEXT
   RETURN .F.

FUNCTION Taste(k)
   LOCAL cAlt
   IF MNUEXITKEY(k)
      IF k == -9
         RETURN .T.
      ENDIF
      IF LEN(aFenster) > 1
         MenueZu()
         RETURN .F.
      ENDIF
      RETURN Frage("Kellerbuch beenden?")
   ENDIF
   IF k == 28
      Hilfe()
      RETURN .F.
   ENDIF
   cAlt := AltBuchst(k)
   IF !EMPTY(cAlt)
      DO WHILE LEN(aFenster) > 1
         MenueZu()
      ENDDO
      IF MNUKEYMTCH(ASC(cAlt)) == 13
         RETURN Waehlen()
      ENDIF
      RETURN .F.
   ENDIF
   IF MNUISHORIZ()
      IF k == 19 .OR. k == 4
         Balken(k == 4)
         RETURN .F.
      ENDIF
      IF k == 13 .OR. k == 24
         RETURN Waehlen()
      ENDIF
   ELSE
      IF k == 5 .OR. k == 24
         Balken(k == 24)
         RETURN .F.
      ENDIF
      IF k == 13
         RETURN Waehlen()
      ENDIF
      IF k == 19 .OR. k == 4
         IF MNULASTHOR()
            RETURN Nachbar(k == 4)
         ENDIF
         IF k == 19
            MenueZu()
         ENDIF
         RETURN .F.
      ENDIF
   ENDIF
   * A hot key: the bar is on its item, drawn there.
   IF k > 0 .AND. k < 256 .AND. MNUKEYMTCH(k) == 13
      RETURN Waehlen()
   ENDIF
   RETURN .F.

* The letter of an Alt key (256 + the letter's scan code), "" for others.
FUNCTION AltBuchst(k)
   LOCAL nScan := k - 256
   DO CASE
   CASE nScan >= 16 .AND. nScan <= 25
      RETURN SUBSTR("QWERTYUIOP", nScan - 15, 1)
   CASE nScan >= 30 .AND. nScan <= 38
      RETURN SUBSTR("ASDFGHJKL", nScan - 29, 1)
   CASE nScan >= 44 .AND. nScan <= 50
      RETURN SUBSTR("ZXCVBNM", nScan - 43, 1)
   ENDCASE
   RETURN ""

FUNCTION Klick()
   IF MNUMSMATCH()
      MNUDRAWMNU()
      RETURN Waehlen()
   ENDIF
   * A click on a disabled item leaves everything as it is.
   IF AufGesperrt()
      RETURN .F.
   ENDIF
   * On the main menu above an open pull-down: that item's pull-down.
   IF LEN(aFenster) > 1 .AND. MNUMSPMTCH(aMenues)
      MenueZu()
      MNUDRAWMNU()
      RETURN Waehlen()
   ENDIF
   * Elsewhere: the pull-downs close one by one, up to one the mouse is on.
   DO WHILE LEN(aFenster) > 1
      MenueZu()
      IF MNUMSMATCH()
         MNUDRAWMNU()
         RETURN Waehlen()
      ENDIF
   ENDDO
   RETURN .F.

* Whether the pointer is on a disabled item of the current menu. The engine
* matches only items that can be chosen, so each disabled item is allowed
* for a moment and matched again; the bar goes back to where it was, and
* nothing is drawn meanwhile.
FUNCTION AufGesperrt()
   LOCAL aGesperrt := {106, 204}, nVorher := MNUGETKEY(), lDrauf := .F., i
   FOR i := 1 TO LEN(aGesperrt)
      MNUDISABLE(aMenues, aGesperrt[i], 0)
      IF MNUMSMATCH()
         lDrauf := .T.
         MNUSELECT(aMenues, nVorher)
      ENDIF
      MNUDISABLE(aMenues, aGesperrt[i], 1)
   NEXT
   RETURN lDrauf

* --- What the items do -----------------------------------------------------

* Carries out the item with the key; .T. when the program is to end.
FUNCTION Ausfuehren(nPunkt)
   DO CASE
   CASE nPunkt == 5
      RETURN Frage("Kellerbuch beenden?")
   CASE nPunkt == 101
      Teil("WeinNeu")
   CASE nPunkt == 102
      Teil("WeinSuche")
   CASE nPunkt == 103
      Teil("WeinListe")
   CASE nPunkt >= 111 .AND. nPunkt <= 114
      Teil("WeinListe", SUBSTR("RWOS", nPunkt - 110, 1))
   CASE nPunkt == 105
      Teil("WeinLoesch")
   CASE nPunkt == 201
      Teil("Bestaende")
   CASE nPunkt == 202
      Teil("Einlagern")
   CASE nPunkt == 203
      Teil("Auslagern")
   CASE nPunkt == 301
      Teil("BestListe")
   CASE nPunkt == 302
      Teil("Jahrgaenge")
   CASE nPunkt == 303
      Teil("Trinkreife")
   CASE nPunkt == 304
      Teil("Drucken")
   CASE nPunkt == 401
      SysInfo()
   CASE nPunkt == 405
      IF Farben()
         lNeu := .T.
      ENDIF
   CASE nPunkt == 402
      lMono := !lMono
      lNeu := .T.
   CASE nPunkt == 403
      IF lUhr
         lUhr := CLOCK()
      ELSE
         lUhr := CLOCK(0, 72, .T., "N/W")
      ENDIF
      Meldung({IIF(lUhr, "Die Uhr ist eingeschaltet.", "Die Uhr ist ausgeschaltet.")})
   CASE nPunkt == 406
      Teil("Sichern")
   CASE nPunkt == 407
      Teil("RueckSich")
   CASE nPunkt == 404
      Meldung({"Kellerbuch - Weinkeller-Verwaltung", "", ;
               "Weine, Bestände, Berichte und Sicherung", ;
               "auf den Menüs, Fenstern und Kästen", "der Bibliothek."})
   ENDCASE
   RETURN .F.

* A part of the application by its procedure's name, with an argument when
* one is given; a part whose procedure no file defines says so in a box
* instead of ending the application.
PROCEDURE Teil(cName, xArg)
   IF !Rufe(cName, xArg)
      Meldung({"Dieser Teil des Kellerbuchs fehlt:", cName})
   ENDIF
   RETURN

* Calls the procedure of the name (with xArg when it is not NIL); .F. when no
* file defines it. Any other error goes on as it would without this.
FUNCTION Rufe(cName, xArg)
   LOCAL bAlt, lDa := .T.
   bAlt := ERRORBLOCK({|e| IIF(e[1] == "unknown function " + UPPER(cName), BREAK(e), NIL)})
   BEGIN SEQUENCE
      IF xArg == NIL
         &cName()
      ELSE
         &cName(xArg)
      ENDIF
   RECOVER
      lDa := .F.
   END SEQUENCE
   ERRORBLOCK(bAlt)
   RETURN lDa

* The information box: DOS, memory, the data drive's free space, directory,
* program and printers.
PROCEDURE SysInfo
   LOCAL nFrei := DRIVEFREE("C:"), nDrucker := NUMPRINT(), cDrucker
   cDrucker := LTRIM(STR(nDrucker))
   IF nDrucker > 0
      cDrucker += IIF(PRINTOK(1), ", bereit", ", nicht bereit")
   ENDIF
   Meldung({"DOS-Version:          " + OSVERS(), ;
            "Arbeitsspeicher:      " + LTRIM(STR(SYSMEM())) + " KB", ;
            "Frei auf Laufwerk C:  " + IIF(nFrei < 0, "nicht bereit", ;
                                          LTRIM(STR(nFrei)) + " Bytes"), ;
            "Verzeichnis:          C:" + DIRNAME("C:"), ;
            "Programm:             " + EXEFILE(), ;
            "Drucker:              " + cDrucker})
   RETURN

* Help for the menu item under the bar, in a box. F1 calls it in the menus
* and, through SET KEY, in the forms and lists the items open, where the
* bar still rests on the item that opened them.
PROCEDURE Hilfe
   LOCAL aText
   SET KEY 28 TO
   aText := HilfeText(MNUGETKEY())
   Meldung(aText)
   SET KEY 28 TO Hilfe
   RETURN

FUNCTION HilfeText(nPunkt)
   DO CASE
   CASE nPunkt == 1
      RETURN {"Weine: neue Weine erfassen, suchen,", "auflisten und löschen."}
   CASE nPunkt == 2
      RETURN {"Lager: Bestände ansehen, Flaschen", "ein- und auslagern."}
   CASE nPunkt == 3
      RETURN {"Berichte: Bestandsliste, Jahrgänge,", "Trinkreife und Druck."}
   CASE nPunkt == 4
      RETURN {"Extras: Systeminformation, Farben,", "Uhr und Datensicherung."}
   CASE nPunkt == 5
      RETURN {"Ende: Kellerbuch beenden."}
   CASE nPunkt == 101
      RETURN {"Neuer Wein: einen Wein mit Name, Rebsorte,", ;
              "Jahrgang, Region, Flaschen und Preis erfassen."}
   CASE nPunkt == 102
      RETURN {"Wein suchen: einen Wein nach einem Teil", "seines Namens finden."}
   CASE nPunkt == 103
      RETURN {"Weinliste: alle Weine in einer Liste;", "Enter bearbeitet den gewählten."}
   CASE nPunkt == 104
      RETURN {"Rebsorten: die Weine einer Art auflisten."}
   CASE nPunkt >= 111 .AND. nPunkt <= 114
      RETURN {"Die Liste der " + {"Rot", "Weiß", "Rosé", "Schaum"}[nPunkt - 110] + "weine."}
   CASE nPunkt == 105
      RETURN {"Wein löschen: einen Wein nach einer", "Rückfrage aus der Liste entfernen."}
   CASE nPunkt == 106 .OR. nPunkt == 204
      RETURN {"Diese Funktion ist noch nicht verfügbar."}
   CASE nPunkt == 201
      RETURN {"Bestände: die Flaschen jedes Weins."}
   CASE nPunkt == 202
      RETURN {"Einlagern: Flaschen eines Weins", "dem Bestand zubuchen."}
   CASE nPunkt == 203
      RETURN {"Auslagern: Flaschen eines Weins entnehmen;", ;
              "der Bestand wird nie kleiner als null."}
   CASE nPunkt == 301
      RETURN {"Bestandsliste: der Bestand mit Werten", "im Betrachter."}
   CASE nPunkt == 302
      RETURN {"Nach Jahrgängen: die Weine nach", "ihrem Jahrgang geordnet."}
   CASE nPunkt == 303
      RETURN {"Trinkreife: welche Weine jetzt", "getrunken werden sollten."}
   CASE nPunkt == 304
      RETURN {"Drucken: die Bestandsliste auf den Drucker."}
   CASE nPunkt == 401
      RETURN {"Systeminformation: DOS, Speicher,", "Laufwerk C: und Drucker."}
   CASE nPunkt == 405
      RETURN {"Farben einstellen: ein Farbschema wählen;", "es bleibt für den nächsten Start."}
   CASE nPunkt == 402
      RETURN {"Farbe/Monochrom: zwischen Farbe und", "Schwarzweiß umschalten."}
   CASE nPunkt == 403
      RETURN {"Uhr ein/aus: die Uhr oben rechts", "ein- oder ausschalten."}
   CASE nPunkt == 406
      RETURN {"Datensicherung: die Daten auf die", "Diskette in Laufwerk A: sichern."}
   CASE nPunkt == 407
      RETURN {"Rücksicherung: die Daten von der", "Diskette in Laufwerk A: zurückholen."}
   CASE nPunkt == 404
      RETURN {"Über Kellerbuch: was dieses Programm ist."}
   ENDCASE
   RETURN {"Kellerbuch: mit den Pfeiltasten wählen,", "Enter öffnet, Esc geht zurück."}

* --- Input and boxes -------------------------------------------------------

* The next key's code, or 0 for a click of the left button (acted on when it
* is let go). Waits in short steps, so that the clock runs and the mouse is
* looked at between them. The first button the mouse shows gives the pointer
* its look.
FUNCTION Eingabe()
   LOCAL nTaste, nKnopf
   DO WHILE .T.
      nTaste := INKEY(0.1)
      IF nTaste != 0
         RETURN nTaste
      ENDIF
      nKnopf := IIF(lMaus, MOUSEKEY(), 0)
      IF nKnopf != 0
         IF !lZeiger
            lZeiger := .T.
            MNUSETMONO(IIF(lMono, 1, 0))  // the engine's pointer look
         ENDIF
         WAITMKEY()
         IF nKnopf % 2 == 1
            RETURN 0
         ENDIF
      ENDIF
   ENDDO
   RETURN 0

* A box opened from its centre with the lines and a footer ("[ OK ]" unless
* one is given), closed again by restoring what lay under it; the key that
* closed it (0 for a click). The box stays on the screen: at most 19 lines of
* at most 72 characters are shown, the rest cut off.
FUNCTION Meldung(aZeilen, cFuss)
   LOCAL nBreite, nHoehe, nOben, nLinks, nUnten, nRechts, cUnter, nTaste, i
   LOCAL nZeilen := MIN(LEN(aZeilen), 19)
   LOCAL nFarbe := IIF(lMono, 112, 79), nFussFarbe := IIF(lMono, 112, 78)
   LOCAL nSchatten := IIF(lMono, 0, 8)
   IF VALTYPE(aFarbe) == "A"
      nFarbe := aFarbe[9]
      nFussFarbe := aFarbe[10]
      nSchatten := aFarbe[11]
   ENDIF
   IF cFuss == NIL
      cFuss := "[ OK ]"
   ENDIF
   cFuss := LEFT(cFuss, 72)
   nBreite := LEN(cFuss)
   FOR i := 1 TO nZeilen
      nBreite := MAX(nBreite, MIN(LEN(aZeilen[i]), 72))
   NEXT
   nBreite += 6
   nHoehe := nZeilen + 4
   nOben := 12 - INT(nHoehe / 2)
   nLinks := 40 - INT(nBreite / 2)
   nUnten := nOben + nHoehe - 1
   nRechts := nLinks + nBreite - 1
   IF lMaus
      HIDEMOUSE()
   ENDIF
   * What lies under the box and its shadow (one row below, one column right).
   cUnter := SAVESCREEN(nOben, nLinks, nUnten + 1, nRechts + 1)
   XBXX(nOben, nLinks, nUnten, nRechts, nFarbe, 3, nSchatten, "╔═╗║╝═╚║ ", 1500)
   FOR i := 1 TO nZeilen
      PRNT(nOben + i, nLinks + 3, LEFT(aZeilen[i], 72), nFarbe)
   NEXT
   PRNT(nUnten - 1, nLinks + INT((nBreite - LEN(cFuss)) / 2), cFuss, nFussFarbe)
   IF lMaus
      SHOWMOUSE()
   ENDIF
   nTaste := Eingabe()
   IF lMaus
      HIDEMOUSE()
   ENDIF
   IMBOX(nOben, nLinks, nUnten + 1, nRechts + 1, cUnter, 150)
   IF lMaus
      SHOWMOUSE()
   ENDIF
   RETURN nTaste

* A question in a box: .T. for J, Enter or a click, .F. for N, Esc and any
* other key.
FUNCTION Frage(cFrage)
   LOCAL nTaste := Meldung({cFrage}, "[J]a  [N]ein")
   RETURN nTaste == 0 .OR. nTaste == 13 .OR. (nTaste > 0 .AND. nTaste < 256 .AND. ;
          UPPER(CHR(nTaste)) == "J")
