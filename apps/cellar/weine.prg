* The wines: reading C:\KELLER.DAT and writing it safely, the list, the
* form, new, search and delete, and the boxes and pick lists that the stock
* and report files use too.
*
* A wine is {cName, cRebsorte, nJahrgang, cRegion, cArt, nFlaschen, nPreis};
* the wines are held in aWeine. The file holds one wine a line (CR LF), its
* seven fields separated by CHR(9) (docs/cellar.md).

FUNCTION DatenLaden()
   LOCAL nFehler := 0, aNeu, cDatei := "C:\KELLER.DAT"
   PUBLIC aKaputt
   aKaputt := {}
   IF !FILE(cDatei) .AND. FILE("C:\KELLER.BAK")
      cDatei := "C:\KELLER.BAK"
   ENDIF
   IF !FILE(cDatei)
      aWeine := Beispiele()
      IF !lNurLesen
         DatenSichern()
      ENDIF
      RETURN .T.
   ENDIF
   aNeu := WeineLesen(cDatei, @nFehler, aKaputt)
   IF aNeu == NIL
      * Too large or unreadable: load nothing and overwrite nothing.
      aWeine := {}
      lNurLesen := .T.
      Meldung({"Die Datei " + cDatei + " kann nicht gelesen werden:", ;
               "sie ist zu groß oder keine Datei des Kellerbuchs.", ;
               "Die Daten sind nur zum Lesen geöffnet."})
      RETURN .F.
   ENDIF
   aWeine := aNeu
   IF nFehler > 0
      Meldung({Anzahl(nFehler, "Zeile", "Zeilen") + " in " + cDatei + " unlesbar und übersprungen.", ;
               "Sie bleiben beim Speichern am Ende der Datei erhalten."})
   ENDIF
   IF cDatei == "C:\KELLER.BAK"
      Meldung({"KELLER.DAT fehlt: die Sicherung KELLER.BAK ist geladen."})
   ENDIF
   RETURN .T.

* The wines of a file; NIL when it cannot be read, is larger than 2 MB or
* holds more than MaxWeine() wines (so that memory and the reports, texts of
* at most 1 MiB, stay bounded). Lines that do not parse are counted and kept
* in aDefekt, so that the next write does not lose them.
FUNCTION WeineLesen(cDatei, nFehler, aDefekt)
   LOCAL h, cPuffer := SPACE(1024), nGelesen, cRest := "", aNeu := {}, nPos, lEnde := .F.
   nFehler := 0
   h := FOPEN(cDatei)
   IF h < 0
      RETURN NIL
   ENDIF
   IF FSEEK(h, 0, 2) > 2097152 .OR. FSEEK(h, 0) != 0
      FCLOSE(h)
      RETURN NIL
   ENDIF
   * Read in pieces, so that taking the lines apart never copies the whole
   * file again for each line.
   DO WHILE !lEnde
      nGelesen := FREAD(h, @cPuffer, 1024)
      IF FERROR() != 0
         FCLOSE(h)
         RETURN NIL
      ENDIF
      IF nGelesen == 0
         lEnde := .T.
         * The last line may lack its line end; an end-of-file byte ends it.
         IF RIGHT(cRest, 1) == CHR(26)
            cRest := LEFT(cRest, LEN(cRest) - 1)
         ENDIF
         cRest += CHR(10)
      ELSE
         cRest += LEFT(cPuffer, nGelesen)
      ENDIF
      DO WHILE (nPos := AT(CHR(10), cRest)) > 0
         ZeileNehmen(LEFT(cRest, nPos - 1), aNeu, aDefekt, @nFehler)
         cRest := SUBSTR(cRest, nPos + 1)
      ENDDO
      * A line of more than 4 KB is no line of a wine file: the file is
      * left alone.
      IF LEN(cRest) > 4096 .OR. LEN(aNeu) > MaxWeine()
         FCLOSE(h)
         RETURN NIL
      ENDIF
   ENDDO
   FCLOSE(h)
   RETURN aNeu

* One line read: a wine for aNeu, or counted and kept in aDefekt; blank lines
* are passed over.
PROCEDURE ZeileNehmen(cZeile, aNeu, aDefekt, nFehler)
   LOCAL aWein
   IF RIGHT(cZeile, 1) == CHR(13)
      cZeile := LEFT(cZeile, LEN(cZeile) - 1)
   ENDIF
   IF EMPTY(cZeile)
      RETURN
   ENDIF
   aWein := WeinZeile(cZeile)
   IF aWein == NIL
      nFehler++
      AADD(aDefekt, cZeile)
   ELSE
      AADD(aNeu, aWein)
   ENDIF
   RETURN

* A line of the file as a wine, or NIL when it is none: exactly seven
* fields, a name, texts no longer than the form's fields, vintage 0 or
* 1900-2999 (the clock may be behind the file's), kind R/W/O/S, bottles and
* price numbers from 0.
FUNCTION WeinZeile(cZeile)
   LOCAL T := CHR(9), cName, cSorte, cJahr, cRegion, cArt, cFl, cPreis
   IF LEN(cZeile) - LEN(STRTRAN(cZeile, T)) != 6
      RETURN NIL
   ENDIF
   cName := ALLTRIM(TAKEOUT(cZeile, T, 1))
   cSorte := ALLTRIM(TAKEOUT(cZeile, T, 2))
   cJahr := ALLTRIM(TAKEOUT(cZeile, T, 3))
   cRegion := ALLTRIM(TAKEOUT(cZeile, T, 4))
   cArt := UPPER(ALLTRIM(TAKEOUT(cZeile, T, 5)))
   cFl := ALLTRIM(TAKEOUT(cZeile, T, 6))
   cPreis := ALLTRIM(TAKEOUT(cZeile, T, 7))
   IF EMPTY(cName) .OR. LEN(cName) > 30 .OR. LEN(cSorte) > 20 .OR. LEN(cRegion) > 20
      RETURN NIL
   ENDIF
   IF !Ziffern(cJahr, 4) .OR. !(VAL(cJahr) == 0 .OR. (VAL(cJahr) >= 1900 .AND. VAL(cJahr) <= 2999))
      RETURN NIL
   ENDIF
   IF LEN(cArt) != 1 .OR. !(cArt $ "RWOS") .OR. !Ziffern(cFl, 5) .OR. !IstPreis(cPreis)
      RETURN NIL
   ENDIF
   RETURN {cName, cSorte, VAL(cJahr), cRegion, cArt, VAL(cFl), ROUND(VAL(cPreis), 2)}

* The most wines the cellar holds.
FUNCTION MaxWeine()
   RETURN 5000

* Digits only, one to nMax of them.
FUNCTION Ziffern(c, nMax)
   LOCAL i
   IF LEN(c) == 0 .OR. LEN(c) > nMax
      RETURN .F.
   ENDIF
   FOR i := 1 TO LEN(c)
      IF !ISDIGIT(SUBSTR(c, i, 1))
         RETURN .F.
      ENDIF
   NEXT
   RETURN .T.

* A price: up to five digits, then at most a point and two digits.
FUNCTION IstPreis(c)
   LOCAL nPunkt := AT(".", c)
   IF nPunkt == 0
      RETURN Ziffern(c, 5)
   ENDIF
   RETURN Ziffern(LEFT(c, nPunkt - 1), 5) .AND. Ziffern(SUBSTR(c, nPunkt + 1), 2)

* A wine as a line of the file, without its line end.
FUNCTION ZeileWein(a)
   LOCAL T := CHR(9)
   RETURN a[1] + T + a[2] + T + LTRIM(STR(a[3])) + T + a[4] + T + a[5] + T + ;
          LTRIM(STR(a[6])) + T + LTRIM(STR(a[7], 12, 2))

* Writes the wines safely: C:\KELLER.NEU in full first, then the old file
* becomes KELLER.BAK and the new one KELLER.DAT. When anything fails,
* KELLER.DAT stays as it was and a message says so; then .F.
FUNCTION DatenSichern()
   LOCAL aZeilen := {}, i, h, nFehler := 0, lGanz := .T., cStueck := ""
   IF NurLesen()
      RETURN .F.
   ENDIF
   FOR i := 1 TO LEN(aWeine)
      AADD(aZeilen, ZeileWein(aWeine[i]))
   NEXT
   IF TYPE("aKaputt") == "A"
      FOR i := 1 TO LEN(aKaputt)
         AADD(aZeilen, aKaputt[i])
      NEXT
   ENDIF
   h := FCREATE("C:\KELLER.NEU")
   IF h < 0
      RETURN SichernFehler(FERROR())
   ENDIF
   * Written in pieces of about 4 KB: a text grown line by line to the whole
   * file would be copied again for every line.
   FOR i := 1 TO LEN(aZeilen) + 1
      IF i <= LEN(aZeilen)
         cStueck += aZeilen[i] + CHR(13) + CHR(10)
      ENDIF
      IF (LEN(cStueck) >= 4096 .OR. i > LEN(aZeilen)) .AND. LEN(cStueck) > 0
         IF FWRITE(h, cStueck) < LEN(cStueck)
            lGanz := .F.
         ENDIF
         nFehler := FERROR()
         cStueck := ""
         IF !lGanz .OR. nFehler != 0
            EXIT
         ENDIF
      ENDIF
   NEXT
   IF !FCLOSE(h) .AND. nFehler == 0
      nFehler := FERROR()
   ENDIF
   IF !lGanz .OR. nFehler != 0
      FERASE("C:\KELLER.NEU")
      RETURN SichernFehler(IIF(nFehler == 0, 29, nFehler))
   ENDIF
   FERASE("C:\KELLER.BAK")
   IF FILE("C:\KELLER.DAT") .AND. FRENAME("C:\KELLER.DAT", "C:\KELLER.BAK") != 0
      nFehler := FERROR()
      FERASE("C:\KELLER.NEU")
      RETURN SichernFehler(nFehler)
   ENDIF
   IF FRENAME("C:\KELLER.NEU", "C:\KELLER.DAT") != 0
      nFehler := FERROR()
      * The old file back in its place; the new one stays as .NEU.
      FRENAME("C:\KELLER.BAK", "C:\KELLER.DAT")
      RETURN SichernFehler(nFehler)
   ENDIF
   RETURN .T.

FUNCTION SichernFehler(nFehler)
   LOCAL cGrund
   DO CASE
   CASE nFehler == 29
      cGrund := "Das Laufwerk C: ist voll."
   CASE nFehler == 5
      cGrund := "Das Laufwerk C: nimmt nichts an (schreibgeschützt)."
   CASE nFehler == 83 .OR. nFehler == 21
      cGrund := "Das Laufwerk C: ist nicht bereit."
   OTHERWISE
      cGrund := "DOS-Fehler " + LTRIM(STR(nFehler)) + "."
   ENDCASE
   Meldung({"Die Daten konnten nicht gespeichert werden:", cGrund, ;
            "KELLER.DAT ist unverändert."})
   RETURN .F.

* Under lNurLesen: a message and .T.; else .F.
FUNCTION NurLesen()
   IF lNurLesen
      Meldung({"Die Daten sind nur zum Lesen geöffnet:", "ändern geht jetzt nicht."})
   ENDIF
   RETURN lNurLesen

* A dozen wines for the first start, their vintages counted back from this year.
FUNCTION Beispiele()
   LOCAL j := YEAR(DATE())
   RETURN { ;
      {"Wehlener Sonnenuhr Spätlese", "Riesling", j - 3, "Mosel", "W", 24, 14.50}, ;
      {"Rüdesheimer Berg Rottland", "Riesling", j - 5, "Rheingau", "W", 12, 18.90}, ;
      {"Assmannshäuser Höllenberg", "Spätburgunder", j - 6, "Rheingau", "R", 6, 32.00}, ;
      {"Forster Jesuitengarten", "Riesling", j - 2, "Pfalz", "W", 18, 16.80}, ;
      {"Ihringer Winklerberg", "Grauburgunder", j - 2, "Baden", "W", 9, 12.40}, ;
      {"Fellbacher Lämmler", "Lemberger", j - 4, "Württemberg", "R", 15, 8.90}, ;
      {"Château Lynch-Bages", "Cabernet Sauvignon", j - 8, "Bordeaux", "R", 6, 45.00}, ;
      {"Barolo Cannubi", "Nebbiolo", j - 9, "Piemont", "R", 4, 38.50}, ;
      {"Rioja Reserva", "Tempranillo", j - 6, "Rioja", "R", 12, 11.90}, ;
      {"Tavel", "Grenache", j - 1, "Rhône", "O", 8, 9.80}, ;
      {"Champagne Brut", "Chardonnay", 0, "Champagne", "S", 6, 29.00}, ;
      {"Riesling Sekt Brut", "Riesling", j - 3, "Rheingau", "S", 10, 13.50}}

* The kind as a word.
FUNCTION ArtName(cArt)
   LOCAL n := AT(cArt, "RWOS")
   RETURN IIF(n == 0, "?", {"Rot", "Weiß", "Rosé", "Schaum"}[n])

* "1 Wein", "12 Weine".
FUNCTION Anzahl(n, cEins, cViele)
   RETURN LTRIM(STR(n)) + " " + IIF(n == 1, cEins, cViele)

* The colour attribute, or the one of the mono set.
FUNCTION Attr(nFarbe, nMono)
   RETURN IIF(lMono, nMono, nFarbe)

* A framed box with a shadow and a title, opened from its centre; gives
* back what lay under it (the shadow included), for KastenZu.
FUNCTION Kasten(nOben, nLinks, nUnten, nRechts, cTitel)
   LOCAL cUnter
   IF lMaus
      HIDEMOUSE()
   ENDIF
   cUnter := SAVESCREEN(nOben, nLinks, nUnten + 1, nRechts + 1)
   XBXX(nOben, nLinks, nUnten, nRechts, Attr(31, 7), 3, IIF(lMono, 0, 8), ;
        "╔═╗║╝═╚║ ", 1500)
   IF !EMPTY(cTitel)
      PRNT(nOben, nLinks + INT((nRechts - nLinks + 1 - LEN(cTitel) - 2) / 2), ;
           " " + cTitel + " ", Attr(30, 15))
   ENDIF
   IF lMaus
      SHOWMOUSE()
   ENDIF
   RETURN cUnter

PROCEDURE KastenZu(nOben, nLinks, nUnten, nRechts, cUnter)
   IF lMaus
      HIDEMOUSE()
   ENDIF
   IMBOX(nOben, nLinks, nUnten + 1, nRechts + 1, cUnter, 150)
   IF lMaus
      SHOWMOUSE()
   ENDIF
   RETURN

* The colours of lists and forms (ACHOICE, GET, MEMOEDIT); the setting before.
FUNCTION ListFarben()
   RETURN SETCOLOR(IIF(lMono, "W/N,N/W,,,W/N", "W+/B,N/BG,,,W+/B"))

* A row of the list: name, vintage, bottles.
FUNCTION ListZeile(a)
   RETURN " " + PADR(a[1], 30) + "  " + IIF(a[3] == 0, "----", STR(a[3], 4)) + ;
          "  " + STR(a[6], 5) + " Fl. "

* The wines (their numbers in aWeine) in a box to pick from; the number
* picked, 0 for Esc. With cFunktion ACHOICE calls that function for the keys.
FUNCTION WeinWahl(cTitel, aNr, cFunktion)
   LOCAL i, nWahl, cUnter, cFarben, nHoehe := MIN(LEN(aNr), 15)
   LOCAL nOben := 4, nUnten := 4 + nHoehe + 1, nLinks := 12, nRechts := 67
   * Seen by the key function.
   PRIVATE aZeilen := {}, aNummern := aNr
   FOR i := 1 TO LEN(aNr)
      AADD(aZeilen, ListZeile(aWeine[aNr[i]]))
   NEXT
   cUnter := Kasten(nOben, nLinks, nUnten, nRechts, cTitel)
   cFarben := ListFarben()
   nWahl := ACHOICE(nOben + 1, nLinks + 2, nUnten - 1, nRechts - 2, aZeilen, .T., cFunktion)
   SETCOLOR(cFarben)
   KastenZu(nOben, nLinks, nUnten, nRechts, cUnter)
   RETURN IIF(nWahl == 0 .OR. nWahl > LEN(aNummern), 0, aNummern[nWahl])

* The numbers of the wines of a kind, or of all.
FUNCTION WeineDerArt(cArt)
   LOCAL aNr := {}, i
   FOR i := 1 TO LEN(aWeine)
      IF cArt == NIL .OR. aWeine[i, 5] == cArt
         AADD(aNr, i)
      ENDIF
   NEXT
   RETURN aNr

* Picks one of all the wines; 0 when there is none, or for Esc.
FUNCTION WeinPick(cTitel)
   IF LEN(aWeine) == 0
      Meldung({"Es sind noch keine Weine erfasst."})
      RETURN 0
   ENDIF
   RETURN WeinWahl(cTitel, WeineDerArt(), NIL)

PROCEDURE WeinListe(cArt)
   LOCAL aNr := WeineDerArt(cArt)
   IF LEN(aNr) == 0
      Meldung({IIF(cArt == NIL, "Es sind noch keine Weine erfasst.", ;
                   "Keine " + ArtName(cArt) + "weine im Keller.")})
      RETURN
   ENDIF
   WeinWahl(IIF(cArt == NIL, "Weinliste", ArtName(cArt) + "weine"), aNr, "WeinTaste")
   RETURN

* The keys of the wine list: Enter edits, Del deletes, Esc closes, a letter
* moves to the next wine beginning with it.
FUNCTION WeinTaste(nModus, nZeile)
   LOCAL nWein, nTaste := LASTKEY()
   IF nModus == 4
      RETURN 0
   ENDIF
   IF nModus != 3
      RETURN 2
   ENDIF
   DO CASE
   CASE nTaste == 27
      RETURN 0
   CASE nTaste == 13
      nWein := aNummern[nZeile]
      IF !NurLesen() .AND. WeinForm(aWeine[nWein])
         DatenSichern()
         aZeilen[nZeile] := ListZeile(aWeine[nWein])
      ENDIF
      RETURN 2
   CASE nTaste == 7
      nWein := aNummern[nZeile]
      IF !NurLesen() .AND. Frage(TRIM(aWeine[nWein, 1]) + " löschen?")
         WeinWeg(nWein)
         ADEL(aZeilen, nZeile)
         ASIZE(aZeilen, LEN(aZeilen) - 1)
         ADEL(aNummern, nZeile)
         ASIZE(aNummern, LEN(aNummern) - 1)
         AEVAL(aNummern, {|n, i| IIF(n > nWein, aNummern[i] := n - 1, NIL)})
         IF LEN(aZeilen) == 0
            RETURN 0
         ENDIF
      ENDIF
      RETURN 2
   ENDCASE
   RETURN 3

* Takes the wine out of aWeine and writes the file.
PROCEDURE WeinWeg(nWein)
   ADEL(aWeine, nWein)
   ASIZE(aWeine, LEN(aWeine) - 1)
   DatenSichern()
   RETURN

* A message on the status row (row 24) unless lOk, which clears it; lOk.
FUNCTION Pruefe(lOk, cText)
   IF lOk
      PRNT(24, 0, SPACE(80), Attr(112, 7))
   ELSE
      PRNT(24, 0, PADR(" " + cText, 80), Attr(78, 112))
   ENDIF
   RETURN lOk

FUNCTION JahrOk(n)
   RETURN n == 0 .OR. (n >= 1900 .AND. n <= YEAR(DATE()))

FUNCTION OhneTab(c)
   RETURN !(CHR(9) $ c)

* The form of a wine; .T. when saved (aWein changed), .F. for Esc. After
* READ every field is checked again, as PgDn and Ctrl-W end a READ without
* checking the fields after the current one.
FUNCTION WeinForm(aWein)
   LOCAL cName := PADR(aWein[1], 30), cSorte := PADR(aWein[2], 20)
   LOCAL nJahr := aWein[3], cRegion := PADR(aWein[4], 20), cArt := PADR(aWein[5], 1)
   LOCAL nFl := aWein[6], nPreis := aWein[7], cFehler, cUnter, cFarben, lGut := .F.
   LOCAL cStatus := SAVESCREEN(24, 0, 24, 79), nCursor
   cUnter := Kasten(6, 14, 16, 65, IIF(EMPTY(aWein[1]), "Neuer Wein", "Wein bearbeiten"))
   cFarben := ListFarben()
   nCursor := SETCURSOR(1)
   DO WHILE .T.
      @ 7, 16 SAY "Name      " GET cName VALID Pruefe(!EMPTY(cName) .AND. OhneTab(cName), ;
         "Der Name darf nicht leer sein und kein Tab enthalten.")
      @ 8, 16 SAY "Rebsorte  " GET cSorte VALID Pruefe(OhneTab(cSorte), "Bitte kein Tab.")
      @ 9, 16 SAY "Jahrgang  " GET nJahr PICTURE "9999" VALID Pruefe(JahrOk(nJahr), ;
         "Jahrgang 1900 bis " + STR(YEAR(DATE()), 4) + ", oder 0 für keinen.")
      @ 10, 16 SAY "Region    " GET cRegion VALID Pruefe(OhneTab(cRegion), "Bitte kein Tab.")
      @ 11, 16 SAY "Art       " GET cArt PICTURE "!" VALID Pruefe(cArt $ "RWOS", ;
         "Art: R Rot, W Weiß, O Rosé, S Schaum.")
      @ 11, 30 SAY "R Rot  W Weiß  O Rosé  S Schaum"
      @ 12, 16 SAY "Flaschen  " GET nFl PICTURE "99999" VALID Pruefe(nFl >= 0, ;
         "Die Flaschen dürfen nicht weniger als 0 sein.")
      @ 13, 16 SAY "Preis     " GET nPreis PICTURE "99999.99" VALID Pruefe(nPreis >= 0, ;
         "Der Preis darf nicht unter 0 liegen.")
      @ 15, 16 SAY "Enter: weiter   Bild ab: fertig   Esc: abbrechen"
      READ
      IF LASTKEY() == 27
         EXIT
      ENDIF
      cFehler := ""
      DO CASE
      CASE EMPTY(cName) .OR. !OhneTab(cName + cSorte + cRegion)
         cFehler := "Der Name darf nicht leer sein; kein Feld darf ein Tab enthalten."
      CASE !JahrOk(nJahr)
         cFehler := "Jahrgang 1900 bis " + STR(YEAR(DATE()), 4) + ", oder 0 für keinen."
      CASE !(cArt $ "RWOS")
         cFehler := "Art: R Rot, W Weiß, O Rosé, S Schaum."
      CASE nFl < 0 .OR. nPreis < 0
         cFehler := "Flaschen und Preis dürfen nicht unter 0 liegen."
      ENDCASE
      IF EMPTY(cFehler)
         aWein[1] := ALLTRIM(cName)
         aWein[2] := ALLTRIM(cSorte)
         aWein[3] := nJahr
         aWein[4] := ALLTRIM(cRegion)
         aWein[5] := cArt
         aWein[6] := nFl
         aWein[7] := ROUND(nPreis, 2)
         lGut := .T.
         EXIT
      ENDIF
      Pruefe(.F., cFehler)
   ENDDO
   SETCURSOR(nCursor)
   SETCOLOR(cFarben)
   RESTSCREEN(24, 0, 24, 79, cStatus)
   KastenZu(6, 14, 16, 65, cUnter)
   RETURN lGut

PROCEDURE WeinNeu
   LOCAL aWein := {"", "", 0, "", "R", 0, 0.00}
   IF NurLesen()
      RETURN
   ENDIF
   IF LEN(aWeine) >= MaxWeine()
      Meldung({"Der Keller ist voll: er fasst " + LTRIM(STR(MaxWeine())) + " Weine."})
      RETURN
   ENDIF
   IF WeinForm(aWein)
      AADD(aWeine, aWein)
      IF DatenSichern()
         Meldung({TRIM(aWein[1]) + " ist erfasst."})
      ENDIF
   ENDIF
   RETURN

* Finds the wines whose names hold the text (A-Z and a-z alike).
PROCEDURE WeinSuche
   LOCAL cSuch := SPACE(20), cUnter, cFarben, aNr := {}, i, cTeil, nCursor
   cUnter := Kasten(8, 18, 12, 61, "Wein suchen")
   cFarben := ListFarben()
   nCursor := SETCURSOR(1)
   @ 10, 21 SAY "Name enthält" GET cSuch
   READ
   SETCURSOR(nCursor)
   SETCOLOR(cFarben)
   KastenZu(8, 18, 12, 61, cUnter)
   cTeil := UPPER(ALLTRIM(cSuch))
   IF LASTKEY() == 27 .OR. EMPTY(cTeil)
      RETURN
   ENDIF
   FOR i := 1 TO LEN(aWeine)
      IF cTeil $ UPPER(aWeine[i, 1])
         AADD(aNr, i)
      ENDIF
   NEXT
   IF LEN(aNr) == 0
      Meldung({"Kein Wein mit " + CHR(34) + ALLTRIM(cSuch) + CHR(34) + " im Namen."})
      RETURN
   ENDIF
   WeinWahl(LTRIM(STR(LEN(aNr))) + " gefunden", aNr, "WeinTaste")
   RETURN

PROCEDURE WeinLoesch
   LOCAL nWein
   IF NurLesen()
      RETURN
   ENDIF
   nWein := WeinPick("Wein löschen")
   IF nWein > 0 .AND. Frage(TRIM(aWeine[nWein, 1]) + " löschen?")
      WeinWeg(nWein)
   ENDIF
   RETURN
