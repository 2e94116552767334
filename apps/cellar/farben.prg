* Kellerbuch's colours: the named colour schemes, the mono attribute sets,
* the dialog that chooses a scheme, and the settings file C:\KELLER.CFG that
* keeps the choice (one line, FARBEN=name, CR LF).

* The schemes' names, in the dialog's order.
FUNCTION FarbNamen()
   RETURN {"Standard", "Weinrot", "Türkis", "Grau"}

* A colour set: 1 the desktop, 2 the bar row and the status line, 3 the main
* menu's and 4 the pull-downs' attribute slots (frame, title, normal,
* selected, hot key, reserved, disabled, shadow), 5 the title box, 6 to 8
* its three lines, 9 the message boxes, 10 their footer, 11 the shadows,
* 12 the colour text for the forms and lists, 13 the one for lists in a
* message box's colours.
FUNCTION FarbSchema(n)
   DO CASE
   CASE n == 2
      RETURN {0x47, 0x70, {0x70, 0x70, 0x70, 0x4F, 0x74, 0, 0x78, 0x08}, ;
              {0x4F, 0x4E, 0x47, 0x70, 0x4E, 0, 0x48, 0x08}, ;
              0x4E, 0x4F, 0x4E, 0x47, 0x1F, 0x1E, 0x08, "W+/R,N/W,N,N,W/R", "W+/B,N/W"}
   CASE n == 3
      RETURN {0x31, 0x70, {0x70, 0x70, 0x70, 0x3F, 0x71, 0, 0x78, 0x08}, ;
              {0x3F, 0x3E, 0x30, 0x1F, 0x3E, 0, 0x38, 0x08}, ;
              0x3F, 0x3F, 0x30, 0x31, 0x1F, 0x1E, 0x08, "N/BG,W+/B,N,N,N/BG", "W+/B,N/W"}
   CASE n == 4
      RETURN {0x78, 0x70, {0x70, 0x70, 0x70, 0x0F, 0x7F, 0, 0x78, 0x08}, ;
              {0x7F, 0x70, 0x70, 0x0F, 0x7F, 0, 0x78, 0x08}, ;
              0x70, 0x7F, 0x70, 0x71, 0x1F, 0x1E, 0x08, "N/W,W+/N,N,N,N/W", "W+/B,N/W"}
   ENDCASE
   RETURN {0x17, 0x70, {0x70, 0x70, 0x70, 0x1F, 0x74, 0, 0x78, 0x08}, ;
           {0x1F, 0x1E, 0x17, 0x70, 0x1E, 0, 0x18, 0x08}, ;
           0x1E, 0x1F, 0x1E, 0x1B, 0x4F, 0x4E, 0x08, "W+/B,N/W,N,N,W/B", "W+/R,N/W"}

* The colour set of a monochrome screen: normal, intense and reverse only.
FUNCTION MonoFarben()
   RETURN {0x07, 0x70, {0x70, 0x70, 0x70, 0x0F, 0x70, 0, 0x70, 0}, ;
           {0x0F, 0x0F, 0x07, 0x70, 0x0F, 0, 0x01, 0}, ;
           0x0F, 0x0F, 0x07, 0x07, 0x70, 0x70, 0, "W/N,N/W,N,N,W/N", "N/W,W/N"}

* The colour set-up: the schemes in a pick list in a box; Enter takes the
* one under the bar and stores it, Esc leaves everything as it was. .T. when
* the scheme changed, so that the screen is drawn again in it.
FUNCTION Farben()
   LOCAL aNamen := FarbNamen(), cUnter, nWahl, nFarbe := aFarbe[9], cFarbe
   IF lMaus
      HIDEMOUSE()
   ENDIF
   cUnter := SAVESCREEN(7, 26, 16, 54)
   XBXX(7, 26, 15, 53, nFarbe, 3, aFarbe[11], "╔═╗║╝═╚║ ", 1500)
   PRNT(8, 29, "Farbschema wählen:", nFarbe)
   PRNT(14, 29, "Enter wählt, Esc zurück", aFarbe[10])
   cFarbe := SETCOLOR(aFarbe[13])
   nWahl := ACHOICE(10, 33, 13, 46, aNamen, .T., , nSchema)
   SETCOLOR(cFarbe)
   IMBOX(7, 26, 16, 54, cUnter, 150)
   IF lMaus
      SHOWMOUSE()
   ENDIF
   IF nWahl == 0 .OR. nWahl == nSchema
      RETURN .F.
   ENDIF
   nSchema := nWahl
   * A colour scheme chosen on the monochrome screen switches to colour.
   lMono := .F.
   IF lNurLesen
      Meldung({"Die Daten sind nur zum Lesen geöffnet:", ;
               "die Farben gelten bis zum Ende."})
   ELSEIF !FarbSichern()
      Meldung({"Die Farben konnten nicht in C:\KELLER.CFG", ;
               "gesichert werden; sie gelten bis zum Ende."})
   ENDIF
   RETURN .T.

* The scheme from C:\KELLER.CFG, or from the copy before it (C:\KELLER.CFB)
* when a save was cut short between the two renames; Standard when neither
* names a scheme.
PROCEDURE FarbLaden
   LOCAL cText := "", nAt, nEnde, cName, i, aNamen := FarbNamen()
   IF FILE("C:\KELLER.CFG")
      cText := FarbDatei("C:\KELLER.CFG")
   ELSEIF FILE("C:\KELLER.CFB")
      cText := FarbDatei("C:\KELLER.CFB")
   ENDIF
   nAt := AT("FARBEN=", UPPER(cText))
   IF nAt == 0
      RETURN
   ENDIF
   cName := SUBSTR(cText, nAt + 7, 20)
   nEnde := AT(CHR(13), cName)
   IF nEnde > 0
      cName := LEFT(cName, nEnde - 1)
   ENDIF
   cName := UPPER(TRIM(cName))
   FOR i := 1 TO LEN(aNamen)
      IF UPPER(aNamen[i]) == cName
         nSchema := i
      ENDIF
   NEXT
   RETURN

* The start of a settings file: its first 256 bytes are all a setting
* needs, so that a file of any size is read in a bounded time and space.
FUNCTION FarbDatei(cName)
   LOCAL nDatei := FOPEN(cName), cText
   IF nDatei < 0
      RETURN ""
   ENDIF
   cText := FREADSTR(nDatei, 256)
   FCLOSE(nDatei)
   RETURN cText

* The scheme written to C:\KELLER.CFN, then the old file kept as
* C:\KELLER.CFB and the new one renamed into place, so that a failed write
* leaves the settings as they were. .T. when the new file is in place.
FUNCTION FarbSichern()
   LOCAL nDatei, cText := "FARBEN=" + FarbNamen()[nSchema] + CHR(13) + CHR(10), nGeschr
   nDatei := FCREATE("C:\KELLER.CFN")
   IF nDatei < 0
      RETURN .F.
   ENDIF
   nGeschr := FWRITE(nDatei, cText)
   IF !FCLOSE(nDatei) .OR. nGeschr != LEN(cText)
      Datei("FERASE", "C:\KELLER.CFN")
      RETURN .F.
   ENDIF
   IF FILE("C:\KELLER.CFG")
      IF FILE("C:\KELLER.CFB")
         Datei("FERASE", "C:\KELLER.CFB")
      ENDIF
      IF Datei("FRENAME", "C:\KELLER.CFG", "C:\KELLER.CFB") != 0
         Datei("FERASE", "C:\KELLER.CFN")
         RETURN .F.
      ENDIF
   ENDIF
   RETURN Datei("FRENAME", "C:\KELLER.CFN", "C:\KELLER.CFG") == 0

* Deletes (FERASE) or renames (FRENAME) a file through the built-in of the
* name: 0, or -1 when it fails. A runtime without that built-in fails the
* same way, so that the settings are then not stored, and nothing else.
FUNCTION Datei(cFunk, cAlt, cNeu)
   LOCAL bAlt, nErg := -1
   bAlt := ERRORBLOCK({|e| IIF(e[1] == "unknown function " + cFunk, BREAK(e), NIL)})
   BEGIN SEQUENCE
      IF cNeu == NIL
         nErg := &cFunk(cAlt)
      ELSE
         nErg := &cFunk(cAlt, cNeu)
      ENDIF
   END SEQUENCE
   ERRORBLOCK(bAlt)
   RETURN nErg
