* Stock bookings on one screen: a wine chosen from a pick list (ACHOICE), the
* kind of booking from a light-bar menu (MENU TO), the bottles entered in a
* form (@ ... GET and READ) that refuses to take out more than there are.
* Run it with: kelter app examples/booking.prg
PROCEDURE Booking
   LOCAL aNames := {"Riesling", "Silvaner", "Spätburgunder", "Dornfelder"}
   LOCAL aStock := {24, 6, 11, 0}
   LOCAL nWine, nKind, nBottles

   SET COLOR TO W+/B, N/W, , , W/B
   SET MESSAGE TO 23 CENTER
   SET WRAP ON
   DO WHILE .T.
      CLEAR
      @ 0, 0 SAY PADC("Lagerbuchungen", 80) COLOR "N/W"
      @ 2, 2 TO 9, 30 DOUBLE
      Show(aNames, aStock)
      nWine := ACHOICE(3, 4, 8, 28, aNames)
      IF nWine == 0
         EXIT
      ENDIF
      @ 11, 4 PROMPT "Einlagern" MESSAGE "Flaschen in den Keller"
      @ 11, 16 PROMPT "Auslagern" MESSAGE "Flaschen aus dem Keller"
      MENU TO nKind
      IF nKind == 0
         LOOP
      ENDIF
      nBottles := 1
      @ 13, 4 SAY "Flaschen:" GET nBottles PICTURE "999" ;
         VALID nBottles > 0 .AND. (nKind == 1 .OR. nBottles <= aStock[nWine])
      READ
      IF LASTKEY() != 27
         aStock[nWine] += IIF(nKind == 1, nBottles, -nBottles)
      ENDIF
   ENDDO
   CLEAR
   QUIT

* The stock beside each name, right of the pick list.
PROCEDURE Show(aNames, aStock)
   LOCAL i
   FOR i := 1 TO LEN(aNames)
      @ 2 + i, 32 SAY STR(aStock[i], 4) + " Flaschen"
   NEXT
   RETURN
