* The backup to the diskette in drive A and the restore from it.

* A file's size in bytes, 0 when there is none.
FUNCTION Groesse(cDatei)
   LOCAL h := FOPEN(cDatei), n
   IF h < 0
      RETURN 0
   ENDIF
   n := FSEEK(h, 0, 2)
   FCLOSE(h)
   RETURN MAX(n, 0)

* Copies a file in pieces; .T. when all of it arrived. A partial copy is
* deleted again.
FUNCTION Kopieren(cVon, cNach)
   LOCAL hVon, hNach, cPuffer, nGelesen, lGut := .T.
   hVon := FOPEN(cVon)
   IF hVon < 0
      RETURN .F.
   ENDIF
   hNach := FCREATE(cNach)
   IF hNach < 0
      FCLOSE(hVon)
      RETURN .F.
   ENDIF
   cPuffer := SPACE(4096)
   DO WHILE lGut
      nGelesen := FREAD(hVon, @cPuffer, 4096)
      IF FERROR() != 0
         lGut := .F.
         EXIT
      ENDIF
      IF nGelesen == 0
         EXIT
      ENDIF
      IF FWRITE(hNach, cPuffer, nGelesen) < nGelesen .OR. FERROR() != 0
         lGut := .F.
      ENDIF
   ENDDO
   FCLOSE(hVon)
   IF !FCLOSE(hNach)
      lGut := .F.
   ENDIF
   IF !lGut
      FERASE(cNach)
   ENDIF
   RETURN lGut

* Is there a diskette in A? If not, a message and .F.
FUNCTION DisketteDa()
   IF DRIVEREADY("A")
      RETURN .T.
   ENDIF
   Meldung({"Bitte eine Diskette in Laufwerk A: einlegen."})
   RETURN .F.

* KELLER.DAT and, when there is one, KELLER.CFG to A:\. It only reads the
* data, so it works when the data is open for reading only too.
PROCEDURE Sichern
   LOCAL aDateien := {"KELLER.DAT"}, nNoetig := 0, nFrei, i
   IF !FILE("C:\KELLER.DAT")
      Meldung({"Es gibt noch keine Daten zum Sichern."})
      RETURN
   ENDIF
   IF FILE("C:\KELLER.CFG")
      AADD(aDateien, "KELLER.CFG")
   ENDIF
   IF !DisketteDa()
      RETURN
   ENDIF
   FOR i := 1 TO LEN(aDateien)
      nNoetig += Groesse("C:\" + aDateien[i])
   NEXT
   * An earlier backup on the diskette is replaced: its room counts as free.
   nFrei := DRIVEFREE("A")
   FOR i := 1 TO LEN(aDateien)
      nFrei += Groesse("A:\" + aDateien[i])
   NEXT
   IF DRIVEFREE("A") < 0 .OR. nFrei < nNoetig
      Meldung({"Die Diskette in Laufwerk A: ist zu voll", ;
               "(" + LTRIM(STR(MAX(DRIVEFREE("A"), 0))) + " Bytes frei, " + ;
               LTRIM(STR(nNoetig)) + " Bytes nötig)."})
      RETURN
   ENDIF
   FOR i := 1 TO LEN(aDateien)
      IF !Kopieren("C:\" + aDateien[i], "A:\" + aDateien[i])
         Meldung({"Die Sicherung von " + aDateien[i] + " auf A: ist fehlgeschlagen.", ;
                  "Die Daten auf C: sind unverändert."})
         RETURN
      ENDIF
   NEXT
   Meldung({"Die Daten sind auf der Diskette in A: gesichert:", ;
            Anzahl(LEN(aWeine), "Wein", "Weine") + ", " + LTRIM(STR(nNoetig)) + " Bytes."})
   RETURN

* Brings the backup on A back: after a question, through the safe write of
* KELLER.DAT, then loaded again.
PROCEDURE RueckSich
   LOCAL aNeu, nFehler := 0, aAlt, aAltKaputt, aDefekt, cFarb
   IF NurLesen() .OR. !DisketteDa()
      RETURN
   ENDIF
   IF !FILE("A:\KELLER.DAT")
      Meldung({"Auf der Diskette in A: ist keine Sicherung (KELLER.DAT)."})
      RETURN
   ENDIF
   aDefekt := {}
   aNeu := WeineLesen("A:\KELLER.DAT", @nFehler, aDefekt)
   IF aNeu == NIL .OR. (LEN(aNeu) == 0 .AND. nFehler > 0)
      Meldung({"Die Sicherung auf A: ist nicht lesbar.", "Die Daten bleiben, wie sie sind."})
      RETURN
   ENDIF
   IF !Frage("Die Sicherung (" + Anzahl(LEN(aNeu), "Wein", "Weine") + ;
             ") für die jetzigen Daten nehmen?")
      RETURN
   ENDIF
   * The backup's lines that do not parse go with it, as when loading.
   aAltKaputt := IIF(TYPE("aKaputt") == "A", aKaputt, {})
   PUBLIC aKaputt
   aKaputt := aDefekt
   aAlt := aWeine
   aWeine := aNeu
   IF !DatenSichern()
      aWeine := aAlt
      aKaputt := aAltKaputt
      RETURN
   ENDIF
   IF FILE("A:\KELLER.CFG") .AND. Kopieren("A:\KELLER.CFG", "C:\KELLER.NEU")
      FERASE("C:\KELLER.CFG")
      FRENAME("C:\KELLER.NEU", "C:\KELLER.CFG")
      * The colours loaded again, where the program has FarbLaden.
      cFarb := "FarbLaden"
      IF TYPE(cFarb + "()") == "UI"
         &cFarb()
      ENDIF
   ENDIF
   DatenLaden()
   Meldung({"Die Sicherung ist zurückgeholt: " + Anzahl(LEN(aWeine), "Wein", "Weine") + "."})
   RETURN
