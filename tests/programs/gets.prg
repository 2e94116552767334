// Procedures for the data-entry script: a VALID, a key procedure that notes
// which GET the READ is in, and a VALID that ends the READ.
FUNCTION Positive(n)
RETURN n > 0

PROCEDURE NoteVar(cProc, nLine, cVar)
gSeen := cVar + "/" + READVAR()
RETURN

FUNCTION Stop()
CLEAR GETS
RETURN .T.
