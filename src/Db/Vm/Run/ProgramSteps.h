#pragma once

// Every step of a checked program (Program::Op), in one list that the
// program's check, its fusion and Evaluator::run all take from: the step's
// name, the label its run takes while every read has its place, and
// what it takes off the stack and puts on it. A step through a handler
// (generic) does what its word does (Program::effectOf); every other step
// runs inline only where its word's effect is the step's own. A fused step
// takes what the steps it joins take, which the list below is checked
// against where the fusions are listed (ProgramFusion.cpp).
//
// X(name, placed label, needs, pushes): needs values off the stack, then
// pushes values on; needs is Program::stepArguments for a call and a kept
// read, whose step holds its argument count (a read's: its index).
#define IVDB_PROGRAM_STEPS(X)                                                                                  \
    /* the end of the words: the run stops */                                                                  \
    X(end, end, 0, 0)                                                                                          \
    /* the evaluator's handler for the word */                                                                 \
    X(generic, generic, 0, 0)                                                                                  \
    /* nothing (a cast to the operand's own type too) */                                                       \
    X(nop, nop, 0, 0)                                                                                          \
    /* push value (constants, immediates of unary operations) */                                               \
    X(push, push, 0, 1)                                                                                        \
    /* push register number */                                                                                 \
    X(loadRegister, loadRegister, 0, 1)                                                                        \
    /* pop into register number */                                                                             \
    X(mov, mov, 1, 0)                                                                                          \
    /* a raw double (PlacedRead::rawDouble): read number, else as generic */                                   \
    X(readDouble, readDoublePlaced, 0, 1)                                                                      \
    /* a read past the reads a program keeps places for: of a member, or */                                    \
    /* of its element by the index on the stack (the step's number: 1), */                                     \
    /* from the frame's own kept reads (ContextFrame::readKeptMember), */                                      \
    /* else as generic */                                                                                      \
    X(readKept, readKept, Program::stepArguments, 1)                                                           \
    /* a read of read number value from its place in the record view */                                        \
    /* (ContextFrame::keptReadPlaces), of a member at any depth or an */                                       \
    /* element by a constant index; of an element by the index on the */                                       \
    /* stack; else as readKept for one word, as generic for more */                                            \
    X(readPlace, readPlacePlaced, 0, 1) X(readElement, readElementPlaced, 1, 1)                                \
    /* built-in function value with number arguments; 2, 3 and 4 inline */                                     \
    X(call, call, Program::stepArguments, 1) X(sqrt, sqrt, 1, 1) X(min, min, 2, 1) X(max, max, 2, 1)           \
    /* go to target; pop the condition and go to target when it is not */                                      \
    /* zero (True) or zero (False); keep it as 0 or 1 and do the same */                                       \
    X(jump, jump, 0, 0) X(branchTrue, branchTrue, 1, 0) X(branchFalse, branchFalse, 1, 0)                      \
    X(keepTrue, keepTrue, 1, 1) X(keepFalse, keepFalse, 1, 1)                                                  \
    X(iToF, iToF, 1, 1) X(uToF, uToF, 1, 1) X(fToI, fToI, 1, 1)                                                \
    X(iNeg, iNeg, 1, 1) X(fNeg, fNeg, 1, 1) X(notL, notL, 1, 1)                                                \
    /* stack forms take both operands from the stack, the K forms the */                                       \
    /* right one from the step's value */                                                                      \
    X(iAdd, iAdd, 2, 1) X(iSub, iSub, 2, 1) X(iMul, iMul, 2, 1)                                                \
    X(iAnd, iAnd, 2, 1) X(iOr, iOr, 2, 1) X(iXor, iXor, 2, 1)                                                  \
    X(iAddK, iAddK, 1, 1) X(iSubK, iSubK, 1, 1) X(iMulK, iMulK, 1, 1)                                          \
    X(iAndK, iAndK, 1, 1) X(iOrK, iOrK, 1, 1) X(iXorK, iXorK, 1, 1)                                            \
    X(fAdd, fAdd, 2, 1) X(fSub, fSub, 2, 1) X(fMul, fMul, 2, 1) X(fDiv, fDiv, 2, 1)                            \
    X(fAddK, fAddK, 1, 1) X(fSubK, fSubK, 1, 1) X(fMulK, fMulK, 1, 1) X(fDivK, fDivK, 1, 1)                    \
    X(iEq, iEq, 2, 1) X(iNe, iNe, 2, 1) X(iLt, iLt, 2, 1) X(iGt, iGt, 2, 1) X(iLe, iLe, 2, 1)                  \
    X(iGe, iGe, 2, 1) X(uLt, uLt, 2, 1) X(uGt, uGt, 2, 1) X(uLe, uLe, 2, 1) X(uGe, uGe, 2, 1)                  \
    X(iEqK, iEqK, 1, 1) X(iNeK, iNeK, 1, 1) X(iLtK, iLtK, 1, 1) X(iGtK, iGtK, 1, 1) X(iLeK, iLeK, 1, 1)        \
    X(iGeK, iGeK, 1, 1) X(uLtK, uLtK, 1, 1) X(uGtK, uGtK, 1, 1) X(uLeK, uLeK, 1, 1) X(uGeK, uGeK, 1, 1)        \
    X(fEq, fEq, 2, 1) X(fNe, fNe, 2, 1) X(fLt, fLt, 2, 1) X(fGt, fGt, 2, 1) X(fLe, fLe, 2, 1)                  \
    X(fGe, fGe, 2, 1)                                                                                          \
    X(fEqK, fEqK, 1, 1) X(fNeK, fNeK, 1, 1) X(fLtK, fLtK, 1, 1) X(fGtK, fGtK, 1, 1) X(fLeK, fLeK, 1, 1)        \
    X(fGeK, fGeK, 1, 1)                                                                                        \
    X(iAndL, iAndL, 2, 1) X(iOrL, iOrL, 2, 1) X(iAndLK, iAndLK, 1, 1) X(iOrLK, iOrLK, 1, 1)                    \
    /* shifts of i and u (shiftedLeft, shiftedRight), stack and K forms; */                                    \
    /* pop the selector and go to the step of its case, or to target (the */                                   \
    /* default) where no case holds it (Evaluator::caseJump) */                                                \
    X(iShl, iShl, 2, 1) X(iShr, iShr, 2, 1) X(iShlK, iShlK, 1, 1) X(iShrK, iShrK, 1, 1)                        \
    X(switchCase, switchCase, 1, 0)                                                                            \
    /* Steps that run two words as one (fuse): the double operations and */                                    \
    /* min and max with the right operand from register number (R) or */                                       \
    /* from raw double read number (M: a read, else the read's word as */                                      \
    /* generic, then the operation's own step), and a raw double read into */                                  \
    /* the register value. */                                                                                  \
    X(fAddR, fAddR, 1, 1) X(fSubR, fSubR, 1, 1) X(fMulR, fMulR, 1, 1) X(fDivR, fDivR, 1, 1)                    \
    X(fEqR, fEqR, 1, 1) X(fNeR, fNeR, 1, 1) X(fLtR, fLtR, 1, 1) X(fGtR, fGtR, 1, 1) X(fLeR, fLeR, 1, 1)        \
    X(fGeR, fGeR, 1, 1) X(minR, minR, 1, 1) X(maxR, maxR, 1, 1)                                                \
    X(fAddM, fAddMPlaced, 1, 1) X(fSubM, fSubMPlaced, 1, 1) X(fMulM, fMulMPlaced, 1, 1)                        \
    X(fDivM, fDivMPlaced, 1, 1) X(fEqM, fEqMPlaced, 1, 1) X(fNeM, fNeMPlaced, 1, 1)                            \
    X(fLtM, fLtMPlaced, 1, 1) X(fGtM, fGtMPlaced, 1, 1) X(fLeM, fLeMPlaced, 1, 1)                              \
    X(fGeM, fGeMPlaced, 1, 1) X(minM, minMPlaced, 1, 1) X(maxM, maxMPlaced, 1, 1)                              \
    X(readMov, readMovPlaced, 0, 0)                                                                            \
    /* A raw double read and the read form after it: the left operand from */                                  \
    /* raw double read number, the right one from raw double read value (MM: else */                           \
    /* the first read's word as generic, then the read form's own step). */                                    \
    X(fAddMM, fAddMMPlaced, 0, 1) X(fSubMM, fSubMMPlaced, 0, 1) X(fMulMM, fMulMMPlaced, 0, 1)                  \
    X(fDivMM, fDivMMPlaced, 0, 1) X(fEqMM, fEqMMPlaced, 0, 1) X(fNeMM, fNeMMPlaced, 0, 1)                      \
    X(fLtMM, fLtMMPlaced, 0, 1) X(fGtMM, fGtMMPlaced, 0, 1) X(fLeMM, fLeMMPlaced, 0, 1)                        \
    X(fGeMM, fGeMMPlaced, 0, 1) X(minMM, minMMPlaced, 0, 1) X(maxMM, maxMMPlaced, 0, 1)                        \
    /* A comparison of two raw double reads (MM) and the branch after it, to */                                \
    /* target when the comparison holds (T) or fails (F). */                                                   \
    X(fEqMMT, fEqMMTPlaced, 0, 0) X(fNeMMT, fNeMMTPlaced, 0, 0) X(fLtMMT, fLtMMTPlaced, 0, 0)                  \
    X(fGtMMT, fGtMMTPlaced, 0, 0) X(fLeMMT, fLeMMTPlaced, 0, 0) X(fGeMMT, fGeMMTPlaced, 0, 0)                  \
    X(fEqMMF, fEqMMFPlaced, 0, 0) X(fNeMMF, fNeMMFPlaced, 0, 0) X(fLtMMF, fLtMMFPlaced, 0, 0)                  \
    X(fGtMMF, fGtMMFPlaced, 0, 0) X(fLeMMF, fLeMMFPlaced, 0, 0) X(fGeMMF, fGeMMFPlaced, 0, 0)                  \
    /* A raw double read and the K form after it: the left operand from */                                     \
    /* raw double read number, the right one the step's value (MK: else */                                     \
    /* the read's word as generic, then the K form's own step). */                                             \
    X(fAddMK, fAddMKPlaced, 0, 1) X(fSubMK, fSubMKPlaced, 0, 1) X(fMulMK, fMulMKPlaced, 0, 1)                  \
    X(fDivMK, fDivMKPlaced, 0, 1) X(fEqMK, fEqMKPlaced, 0, 1) X(fNeMK, fNeMKPlaced, 0, 1)                      \
    X(fLtMK, fLtMKPlaced, 0, 1) X(fGtMK, fGtMKPlaced, 0, 1) X(fLeMK, fLeMKPlaced, 0, 1)                        \
    X(fGeMK, fGeMKPlaced, 0, 1)
