* Kellerbuch: the wine-cellar application. This file holds its start and the
* helpers every part of it uses: the input wait and the message and question
* boxes.

PROCEDURE Kellerbuch
   PUBLIC lMaus, lMono, lNurLesen, aWeine
   LOCAL cBild := SAVESCREEN(0, 0, 24, 79)
   lMono := GETENV("KELLER_MONO") == "1"
   lNurLesen := GETENV("KELLER_NURLESEN") == "1"
   lMaus := RESETMOUSE()
   aWeine := {}
   MNUHIDCURS()
   ATT(0, 0, 24, 79, IIF(lMono, 7, 23), CHR(177))
   IF lNurLesen
      Meldung({"Ein anderes Kellerbuch hat die Daten geöffnet:", ;
               "sie sind nur zum Lesen da."})
   ENDIF
   DO WHILE !Frage("Kellerbuch beenden?")
   ENDDO
   IMBOX(0, 0, 24, 79, cBild, 0)
   MNURSTCURS()
   RETURN

* The next key's code, or 0 for a click of the left button (acted on when it
* is let go). Waits in short steps, so that the clock runs and the mouse is
* looked at between them.
FUNCTION Eingabe()
   LOCAL nTaste
   DO WHILE .T.
      nTaste := INKEY(0.1)
      IF nTaste != 0
         RETURN nTaste
      ENDIF
      IF lMaus .AND. MOUSEKEY() % 2 == 1
         WAITMKEY()
         RETURN 0
      ENDIF
   ENDDO
   RETURN 0

* A box opened from its centre with the lines and a footer ("[ OK ]" unless
* one is given), closed again by restoring what lay under it; the key that
* closed it (0 for a click).
FUNCTION Meldung(aZeilen, cFuss)
   LOCAL nBreite, nHoehe, nOben, nLinks, nUnten, nRechts, cUnter, nTaste, i
   LOCAL nFarbe := IIF(lMono, 112, 79), nFussFarbe := IIF(lMono, 112, 78)
   IF cFuss == NIL
      cFuss := "[ OK ]"
   ENDIF
   nBreite := LEN(cFuss)
   FOR i := 1 TO LEN(aZeilen)
      nBreite := MAX(nBreite, LEN(aZeilen[i]))
   NEXT
   nBreite += 6
   nHoehe := LEN(aZeilen) + 4
   nOben := 12 - INT(nHoehe / 2)
   nLinks := 40 - INT(nBreite / 2)
   nUnten := nOben + nHoehe - 1
   nRechts := nLinks + nBreite - 1
   IF lMaus
      HIDEMOUSE()
   ENDIF
   * What lies under the box and its shadow (one row below, one column right).
   cUnter := SAVESCREEN(nOben, nLinks, nUnten + 1, nRechts + 1)
   XBXX(nOben, nLinks, nUnten, nRechts, nFarbe, 3, IIF(lMono, 0, 8), "╔═╗║╝═╚║ ", 1500)
   FOR i := 1 TO LEN(aZeilen)
      PRNT(nOben + i, nLinks + 3, aZeilen[i], nFarbe)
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
   RETURN nTaste == 0 .OR. nTaste == 13 .OR. UPPER(CHR(nTaste)) == "J"
