* Keys read by procedures: a loop that takes every key typed, WAIT with a
* key procedure, and the mouse services.
FUNCTION ReadAll()
   LOCAL cKeys := "", nKey
   DO WHILE (nKey := INKEY()) != 0
      cKeys := cKeys + CHR(nKey)
   ENDDO
   RETURN cKeys

FUNCTION Waiter()
   LOCAL cKey
   WAIT "Taste?" TO cKey
   RETURN cKey + "/" + LTRIM(STR(LASTKEY()))

PROCEDURE ShowArgs(cProc, nLine, cVar)
   PUBLIC cSeen
   cSeen := cProc + ":" + LTRIM(STR(nLine)) + ":" + cVar + ":" + LTRIM(STR(LASTKEY()))
   RETURN

PROCEDURE Help(cProc, nLine, cVar)
   PUBLIC cHelp
   cHelp := "HELP for " + cProc
   RETURN

FUNCTION Mouse()
   LOCAL aSeen := {}
   AADD(aSeen, RESETMOUSE())
   MOUSCURSOR(64, 0, 0x4F)
   SHOWMOUSE()
   SETMOUSE(3, 5)
   AADD(aSeen, MOUSEKEY())
   AADD(aSeen, WAITMKEY())
   RETURN aSeen
