* The stock: at a glance, and bottles booked in and out.

* For each kind the wines, their bottles and value, then the totals.
PROCEDURE Bestaende
   LOCAL aZeilen := {}, i, k, nWeine, nFl, nWert, nAlleW := 0, nAlleF := 0, nAlleWert := 0
   LOCAL cArten := "RWOS", nLeer := 0
   AADD(aZeilen, "Art          Weine  Flaschen        Wert")
   AADD(aZeilen, REPLICATE("-", 40))
   FOR k := 1 TO 4
      STORE 0 TO nWeine, nFl, nWert
      FOR i := 1 TO LEN(aWeine)
         IF aWeine[i, 5] == SUBSTR(cArten, k, 1)
            nWeine++
            nFl += aWeine[i, 6]
            nWert += aWeine[i, 6] * aWeine[i, 7]
         ENDIF
      NEXT
      AADD(aZeilen, PADR(ArtName(SUBSTR(cArten, k, 1)) + "wein", 12) + STR(nWeine, 6) + ;
           STR(nFl, 10) + STR(nWert, 12, 2))
      nAlleW += nWeine
      nAlleF += nFl
      nAlleWert += nWert
   NEXT
   FOR i := 1 TO LEN(aWeine)
      IF aWeine[i, 6] == 0
         nLeer++
      ENDIF
   NEXT
   AADD(aZeilen, REPLICATE("-", 40))
   AADD(aZeilen, PADR("Zusammen", 12) + STR(nAlleW, 6) + STR(nAlleF, 10) + STR(nAlleWert, 12, 2))
   AADD(aZeilen, "")
   AADD(aZeilen, IIF(nLeer == 0, "Kein Wein ist ausgetrunken.", ;
        LTRIM(STR(nLeer)) + IIF(nLeer == 1, " Wein hat", " Weine haben") + " keine Flasche mehr."))
   Meldung(aZeilen)
   RETURN

PROCEDURE Einlagern
   Buchen(.T.)
   RETURN

PROCEDURE Auslagern
   Buchen(.F.)
   RETURN

* Books bottles of a wine in or out. Out never takes the stock below 0: the
* field stays open with "Nur n Flaschen am Lager".
PROCEDURE Buchen(lEin)
   LOCAL nWein, nAnzahl := 0, cUnter, cFarben, nCursor, cStatus, cWas
   IF NurLesen()
      RETURN
   ENDIF
   cWas := IIF(lEin, "Einlagern", "Auslagern")
   nWein := WeinPick(cWas)
   IF nWein == 0
      RETURN
   ENDIF
   cStatus := SAVESCREEN(24, 0, 24, 79)
   cUnter := Kasten(8, 14, 13, 65, cWas)
   cFarben := ListFarben()
   nCursor := SETCURSOR(1)
   @ 9, 17 SAY LEFT(aWeine[nWein, 1], 30) + IIF(aWeine[nWein, 3] == 0, "", ;
      " " + STR(aWeine[nWein, 3], 4))
   @ 10, 17 SAY "Am Lager: " + LTRIM(STR(aWeine[nWein, 6])) + " Flaschen"
   @ 12, 17 SAY "Flaschen " + IIF(lEin, "ein", "aus") GET nAnzahl PICTURE "9999" ;
      VALID Pruefe(nAnzahl > 0 .AND. (lEin .OR. nAnzahl <= aWeine[nWein, 6]), ;
                   IIF(nAnzahl <= 0, "Bitte eine Zahl ab 1.", ;
                       "Nur " + LTRIM(STR(aWeine[nWein, 6])) + " Flaschen am Lager"))
   READ
   SETCURSOR(nCursor)
   SETCOLOR(cFarben)
   RESTSCREEN(24, 0, 24, 79, cStatus)
   KastenZu(8, 14, 13, 65, cUnter)
   IF LASTKEY() == 27 .OR. nAnzahl <= 0 .OR. (!lEin .AND. nAnzahl > aWeine[nWein, 6])
      RETURN
   ENDIF
   IF lEin .AND. aWeine[nWein, 6] + nAnzahl > 99999
      Meldung({"Mehr als 99999 Flaschen eines Weins nimmt der Keller nicht."})
      RETURN
   ENDIF
   aWeine[nWein, 6] += IIF(lEin, nAnzahl, -nAnzahl)
   IF DatenSichern()
      Meldung({TRIM(aWeine[nWein, 1]) + ": jetzt " + LTRIM(STR(aWeine[nWein, 6])) + ;
               " Flaschen am Lager."})
   ENDIF
   RETURN
