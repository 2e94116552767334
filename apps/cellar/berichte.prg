* The reports: the stock list, the wines by vintage and their drinking
* windows, as text in the viewer (MEMOEDIT, read-only), and the stock list
* on the printer.

FUNCTION NL()
   RETURN CHR(13) + CHR(10)

FUNCTION Heute()
   RETURN Nullen(DAY(DATE()), 2) + "." + Nullen(MONTH(DATE()), 2) + "." + ;
          STR(YEAR(DATE()), 4)

FUNCTION Nullen(n, nBreite)
   RETURN PADL(LTRIM(STR(n)), nBreite, "0")

FUNCTION JahrText(n)
   RETURN IIF(n == 0, "----", STR(n, 4))

* The stock list as text: each wine with bottles, price and value, then the
* totals.
FUNCTION BestText()
   LOCAL c, i, a, nFl := 0, nWert := 0
   c := PADR("Kellerbuch - Bestandsliste", 50) + PADL("Stand " + Heute(), 22) + NL() + NL()
   c += "Name                           Jahr Art    Flaschen    Preis      Wert" + NL()
   c += REPLICATE("-", 72) + NL()
   FOR i := 1 TO LEN(aWeine)
      a := aWeine[i]
      c += PADR(a[1], 30) + " " + JahrText(a[3]) + " " + PADR(ArtName(a[5]), 6) + ;
           STR(a[6], 9) + STR(a[7], 9, 2) + STR(a[6] * a[7], 10, 2) + NL()
      nFl += a[6]
      nWert += a[6] * a[7]
   NEXT
   c += REPLICATE("-", 72) + NL()
   c += PADR(Anzahl(LEN(aWeine), "Wein", "Weine"), 42) + ;
        STR(nFl, 9) + SPACE(9) + STR(nWert, 10, 2) + NL()
   RETURN c

* Shows the text in a box to read; Esc closes it.
PROCEDURE Zeigen(cTitel, cText)
   LOCAL cUnter, cFarben, cStatus := SAVESCREEN(24, 0, 24, 79)
   cUnter := Kasten(2, 1, 22, 78, cTitel)
   PRNT(24, 0, PADR(" Pfeiltasten, Bild auf/ab: blättern   Esc: schließen", 80), ;
        Attr(112, 112))
   cFarben := ListFarben()
   MEMOEDIT(cText, 3, 3, 21, 76, .F.)
   SETCOLOR(cFarben)
   RESTSCREEN(24, 0, 24, 79, cStatus)
   KastenZu(2, 1, 22, 78, cUnter)
   RETURN

PROCEDURE BestListe
   Zeigen("Bestandsliste", BestText())
   RETURN

* The wines by vintage, the oldest first and those without one last, each
* vintage with its bottles.
PROCEDURE Jahrgaenge
   LOCAL aNr := WeineDerArt(), c, i, nJahr := -1, nFl := 0, a
   ASORT(aNr, , , {|x, y| JahrSchl(aWeine[x]) < JahrSchl(aWeine[y])})
   c := "Kellerbuch - Weine nach Jahrgängen" + NL()
   FOR i := 1 TO LEN(aNr)
      a := aWeine[aNr[i]]
      IF a[3] != nJahr
         IF nJahr != -1
            c += SPACE(44) + "zusammen " + STR(nFl, 6) + " Fl." + NL()
         ENDIF
         nJahr := a[3]
         nFl := 0
         c += NL() + IIF(nJahr == 0, "Ohne Jahrgang", "Jahrgang " + STR(nJahr, 4)) + NL()
      ENDIF
      c += "  " + PADR(a[1], 30) + " " + PADR(ArtName(a[5]), 6) + " " + PADR(a[4], 13) + ;
           STR(a[6], 6) + " Fl." + NL()
      nFl += a[6]
   NEXT
   IF nJahr != -1
      c += SPACE(44) + "zusammen " + STR(nFl, 6) + " Fl." + NL()
   ELSE
      c += NL() + "Es sind noch keine Weine erfasst." + NL()
   ENDIF
   Zeigen("Nach Jahrgängen", c)
   RETURN

* Orders by vintage, those without one last, then by name.
FUNCTION JahrSchl(a)
   RETURN IIF(a[3] == 0, "9999", STR(a[3], 4)) + UPPER(a[1])

* The years after its vintage in which a wine of the kind is ready to drink:
* white 1-4, red 3-10, rose 1-2, sparkling 1-5.
FUNCTION Reife(cArt)
   LOCAL n := AT(cArt, "WROS")
   RETURN IIF(n == 0, {1, 4}, {{1, 4}, {3, 10}, {1, 2}, {1, 5}}[n])

* The wines with bottles in stock: those ready now first, then those to
* keep, then those past their window; those without a vintage last.
PROCEDURE Trinkreife
   LOCAL j := YEAR(DATE()), aGruppe := {{}, {}, {}, {}}, i, a, r, nG, c, k
   LOCAL aTitel := {"Jetzt trinkreif", "Noch lagern", "Über der Reife: bald trinken", ;
                    "Ohne Jahrgang"}
   FOR i := 1 TO LEN(aWeine)
      a := aWeine[i]
      IF a[6] <= 0
         LOOP
      ENDIF
      r := Reife(a[5])
      DO CASE
      CASE a[3] == 0
         nG := 4
      CASE j < a[3] + r[1]
         nG := 2
      CASE j > a[3] + r[2]
         nG := 3
      OTHERWISE
         nG := 1
      ENDCASE
      AADD(aGruppe[nG], i)
   NEXT
   c := PADR("Kellerbuch - Trinkreife", 50) + PADL("Stand " + Heute(), 22) + NL()
   c += "Weiß 1-4, Rot 3-10, Rosé 1-2, Schaum 1-5 Jahre nach dem Jahrgang" + NL()
   FOR k := 1 TO 4
      IF LEN(aGruppe[k]) == 0
         LOOP
      ENDIF
      c += NL() + aTitel[k] + " (" + LTRIM(STR(LEN(aGruppe[k]))) + ")" + NL()
      FOR i := 1 TO LEN(aGruppe[k])
         a := aWeine[aGruppe[k, i]]
         r := Reife(a[5])
         c += "  " + PADR(a[1], 30) + " " + JahrText(a[3]) + " " + PADR(ArtName(a[5]), 6) + ;
              IIF(a[3] == 0, SPACE(11), " " + STR(a[3] + r[1], 4) + "-" + STR(a[3] + r[2], 4) + ;
              " ") + STR(a[6], 6) + " Fl." + NL()
      NEXT
   NEXT
   IF LEN(aGruppe[1]) + LEN(aGruppe[2]) + LEN(aGruppe[3]) + LEN(aGruppe[4]) == 0
      c += NL() + "Keine Flasche am Lager." + NL()
   ENDIF
   Zeigen("Trinkreife", c)
   RETURN

* The printer's translation table. The printer is taken to lack the PC's
* umlauts and to be set to its German character set (DIN 66003, the German
* set of ISO 646), where [ \ ] { | } ~ print as Ä Ö Ü ä ö ü ß. The umlauts
* and ß go to those codes; the brackets, which that set lacks, to ( ) ! / -;
* the accented letters to their plain letters; anything else above 127 to ?.
FUNCTION DruckTabelle()
   LOCAL t := "", i, cVon, cNach
   FOR i := 0 TO 127
      t += CHR(i)
   NEXT
   t += REPLICATE("?", 128)
   cVon := "[]{}|\~"
   cNach := "()()!/-"
   FOR i := 1 TO LEN(cVon)
      t := STUFF(t, ASC(SUBSTR(cVon, i, 1)) + 1, 1, SUBSTR(cNach, i, 1))
   NEXT
   cVon := "ÄÖÜäöüß"
   cNach := "[\]{|}~"
   FOR i := 1 TO LEN(cVon)
      t := STUFF(t, ASC(SUBSTR(cVon, i, 1)) + 1, 1, SUBSTR(cNach, i, 1))
   NEXT
   cVon := "ÇéâàåçêëèïîìÅÉæÆôòûùÿáíóúñÑ"
   cNach := "CeaaaceeeiiiAEaAoouuyaiounN"
   FOR i := 1 TO LEN(cVon)
      t := STUFF(t, ASC(SUBSTR(cVon, i, 1)) + 1, 1, SUBSTR(cNach, i, 1))
   NEXT
   RETURN t

* The stock list on LPT1 through the translation, then a form feed. A printer
* that stops in the middle (a runtime error) is a message, not the end.
PROCEDURE Drucken
   LOCAL cText, lFehler := .F., bFehler, nZeilen, i
   IF !PRINTOK(1)
      Meldung({"Der Drucker an LPT1 ist nicht bereit.", ;
               "Bitte einschalten, Papier einlegen und noch einmal."})
      RETURN
   ENDIF
   cText := BestText()
   nZeilen := MLCOUNT(cText, 254)
   XLATE(DruckTabelle())
   bFehler := ERRORBLOCK({|e| BREAK(e)})
   BEGIN SEQUENCE
      SET CONSOLE OFF
      SET PRINTER ON
      FOR i := 1 TO nZeilen
         ?? TRIM(MEMOLINE(cText, 254, i)) + NL()
      NEXT
      SET PRINTER OFF
      EJECT
   RECOVER
      lFehler := .T.
   END SEQUENCE
   ERRORBLOCK(bFehler)
   SET PRINTER OFF
   SET CONSOLE ON
   XLATE()
   IF lFehler
      Meldung({"Der Drucker hat mitten im Druck aufgehört.", "Bitte nachsehen."})
   ELSE
      Meldung({"Die Bestandsliste ist gedruckt."})
   ENDIF
   RETURN
