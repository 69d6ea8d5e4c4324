#pragma once

// Every step of a checked program (Program::Op), one a line, in the list
// that the program's check, its fusion and Evaluator::run all take from.
// Of each step it gives:
//   name      the step (Program::nameOf prints it)
//   placed    the label its run takes while every read has its place
//   needs     values it takes off the stack (Program::stepArguments for a
//             call and a kept read: the step's number says how many)
//   pushes    values it then puts on
//   operation what it computes (Operation, StepOperations.h: the one
//             definition of each operation that every form of it runs)
//   left      where its left (or only) operand comes from (Program::Source:
//             the stack, the step's value, register number, raw double
//             read number, or the register or read its value numbers)
//   right     where its right operand comes from
//   jump      whether it goes to its target (Program::Jump)
// A step through a handler (generic) does what its word does
// (Program::effectOf); every other step runs inline only where its word's
// effect is the step's own. A fused step is defined as the steps it joins
// run one after the other, which ProgramFusion.cpp checks of every fusion;
// the K, register and read forms of a step are the steps defined as it is
// but for that operand's source.
//
// X(name, placed, needs, pushes, operation, left, right, jump)
#define IVDB_PROGRAM_STEPS(X)                                                                                  \
    /* the end of the words: the run stops */                                                                  \
    X(end, end, 0, 0, end, none, none, none)                                                                   \
    /* the evaluator's handler for the word */                                                                 \
    X(generic, generic, 0, 0, generic, none, none, none)                                                       \
    /* nothing (a cast to the operand's own type too) */                                                       \
    X(nop, nop, 0, 0, none, none, none, none)                                                                  \
    /* push value (constants, immediates of unary operations) */                                               \
    X(push, push, 0, 1, copy, value, none, none)                                                               \
    /* push register number */                                                                                 \
    X(loadRegister, loadRegister, 0, 1, copy, reg, none, none)                                                 \
    /* pop into register number */                                                                             \
    X(mov, mov, 1, 0, store, stack, reg, none)                                                                 \
    /* a raw double (PlacedRead::rawDouble): read number, else as generic */                                   \
    X(readDouble, readDoublePlaced, 0, 1, copy, read, none, none)                                              \
    /* a read past the reads a program keeps places for: of a member, or */                                    \
    /* of its element by the index on the stack (the step's number: 1), */                                     \
    /* from the frame's own kept reads (ContextFrame::readKeptMember), */                                      \
    /* else as generic */                                                                                      \
    X(readKept, readKept, Program::stepArguments, 1, readKept, none, none, none)                               \
    /* a read of read number value from its place in the record view */                                        \
    /* (ContextFrame::keptReadPlaces), of a member at any depth or an */                                       \
    /* element by a constant index; of an element by the index on the */                                       \
    /* stack; else as readKept for one word, as generic for more */                                            \
    X(readPlace, readPlacePlaced, 0, 1, readPlace, none, none, none)                                           \
    X(readElement, readElementPlaced, 1, 1, readElement, stack, none, none)                                    \
    /* built-in function value with number arguments; 2, 3 and 4 inline */                                     \
    X(call, call, Program::stepArguments, 1, call, none, none, none)                                           \
    X(sqrt, sqrt, 1, 1, sqrt, stack, none, none)                                                               \
    X(min, min, 2, 1, min, stack, stack, none)                                                                 \
    X(max, max, 2, 1, max, stack, stack, none)                                                                 \
    /* go to target; pop the condition and go to target when it is not */                                      \
    /* zero (True) or zero (False); keep it as 0 or 1 and do the same */                                       \
    X(jump, jump, 0, 0, none, none, none, always)                                                              \
    X(branchTrue, branchTrue, 1, 0, test, stack, none, ifTrue)                                                 \
    X(branchFalse, branchFalse, 1, 0, test, stack, none, ifFalse)                                              \
    X(keepTrue, keepTrue, 1, 1, keep, stack, none, ifTrue)                                                     \
    X(keepFalse, keepFalse, 1, 1, keep, stack, none, ifFalse)                                                  \
    X(iToF, iToF, 1, 1, iToF, stack, none, none)                                                               \
    X(uToF, uToF, 1, 1, uToF, stack, none, none)                                                               \
    X(fToI, fToI, 1, 1, fToI, stack, none, none)                                                               \
    X(iNeg, iNeg, 1, 1, iNeg, stack, none, none)                                                               \
    X(fNeg, fNeg, 1, 1, fNeg, stack, none, none)                                                               \
    X(notL, notL, 1, 1, notL, stack, none, none)                                                               \
    /* stack forms take both operands from the stack, the K forms the */                                       \
    /* right one from the step's value */                                                                      \
    X(iAdd, iAdd, 2, 1, iAdd, stack, stack, none)                                                              \
    X(iSub, iSub, 2, 1, iSub, stack, stack, none)                                                              \
    X(iMul, iMul, 2, 1, iMul, stack, stack, none)                                                              \
    X(iAnd, iAnd, 2, 1, iAnd, stack, stack, none)                                                              \
    X(iOr, iOr, 2, 1, iOr, stack, stack, none)                                                                 \
    X(iXor, iXor, 2, 1, iXor, stack, stack, none)                                                              \
    X(iAddK, iAddK, 1, 1, iAdd, stack, value, none)                                                            \
    X(iSubK, iSubK, 1, 1, iSub, stack, value, none)                                                            \
    X(iMulK, iMulK, 1, 1, iMul, stack, value, none)                                                            \
    X(iAndK, iAndK, 1, 1, iAnd, stack, value, none)                                                            \
    X(iOrK, iOrK, 1, 1, iOr, stack, value, none)                                                               \
    X(iXorK, iXorK, 1, 1, iXor, stack, value, none)                                                            \
    X(fAdd, fAdd, 2, 1, fAdd, stack, stack, none)                                                              \
    X(fSub, fSub, 2, 1, fSub, stack, stack, none)                                                              \
    X(fMul, fMul, 2, 1, fMul, stack, stack, none)                                                              \
    X(fDiv, fDiv, 2, 1, fDiv, stack, stack, none)                                                              \
    X(fAddK, fAddK, 1, 1, fAdd, stack, value, none)                                                            \
    X(fSubK, fSubK, 1, 1, fSub, stack, value, none)                                                            \
    X(fMulK, fMulK, 1, 1, fMul, stack, value, none)                                                            \
    X(fDivK, fDivK, 1, 1, fDiv, stack, value, none)                                                            \
    X(iEq, iEq, 2, 1, iEq, stack, stack, none)                                                                 \
    X(iNe, iNe, 2, 1, iNe, stack, stack, none)                                                                 \
    X(iLt, iLt, 2, 1, iLt, stack, stack, none)                                                                 \
    X(iGt, iGt, 2, 1, iGt, stack, stack, none)                                                                 \
    X(iLe, iLe, 2, 1, iLe, stack, stack, none)                                                                 \
    X(iGe, iGe, 2, 1, iGe, stack, stack, none)                                                                 \
    X(uLt, uLt, 2, 1, uLt, stack, stack, none)                                                                 \
    X(uGt, uGt, 2, 1, uGt, stack, stack, none)                                                                 \
    X(uLe, uLe, 2, 1, uLe, stack, stack, none)                                                                 \
    X(uGe, uGe, 2, 1, uGe, stack, stack, none)                                                                 \
    X(iEqK, iEqK, 1, 1, iEq, stack, value, none)                                                               \
    X(iNeK, iNeK, 1, 1, iNe, stack, value, none)                                                               \
    X(iLtK, iLtK, 1, 1, iLt, stack, value, none)                                                               \
    X(iGtK, iGtK, 1, 1, iGt, stack, value, none)                                                               \
    X(iLeK, iLeK, 1, 1, iLe, stack, value, none)                                                               \
    X(iGeK, iGeK, 1, 1, iGe, stack, value, none)                                                               \
    X(uLtK, uLtK, 1, 1, uLt, stack, value, none)                                                               \
    X(uGtK, uGtK, 1, 1, uGt, stack, value, none)                                                               \
    X(uLeK, uLeK, 1, 1, uLe, stack, value, none)                                                               \
    X(uGeK, uGeK, 1, 1, uGe, stack, value, none)                                                               \
    X(fEq, fEq, 2, 1, fEq, stack, stack, none)                                                                 \
    X(fNe, fNe, 2, 1, fNe, stack, stack, none)                                                                 \
    X(fLt, fLt, 2, 1, fLt, stack, stack, none)                                                                 \
    X(fGt, fGt, 2, 1, fGt, stack, stack, none)                                                                 \
    X(fLe, fLe, 2, 1, fLe, stack, stack, none)                                                                 \
    X(fGe, fGe, 2, 1, fGe, stack, stack, none)                                                                 \
    X(fEqK, fEqK, 1, 1, fEq, stack, value, none)                                                               \
    X(fNeK, fNeK, 1, 1, fNe, stack, value, none)                                                               \
    X(fLtK, fLtK, 1, 1, fLt, stack, value, none)                                                               \
    X(fGtK, fGtK, 1, 1, fGt, stack, value, none)                                                               \
    X(fLeK, fLeK, 1, 1, fLe, stack, value, none)                                                               \
    X(fGeK, fGeK, 1, 1, fGe, stack, value, none)                                                               \
    X(iAndL, iAndL, 2, 1, iAndL, stack, stack, none)                                                           \
    X(iOrL, iOrL, 2, 1, iOrL, stack, stack, none)                                                              \
    X(iAndLK, iAndLK, 1, 1, iAndL, stack, value, none)                                                         \
    X(iOrLK, iOrLK, 1, 1, iOrL, stack, value, none)                                                            \
    /* shifts of i and u (shiftedLeft, shiftedRight), stack and K forms; */                                    \
    /* pop the selector and go to the step of its case, or to target (the */                                   \
    /* default) where no case holds it (Evaluator::caseJump) */                                                \
    X(iShl, iShl, 2, 1, iShl, stack, stack, none)                                                              \
    X(iShr, iShr, 2, 1, iShr, stack, stack, none)                                                              \
    X(iShlK, iShlK, 1, 1, iShl, stack, value, none)                                                            \
    X(iShrK, iShrK, 1, 1, iShr, stack, value, none)                                                            \
    X(switchCase, switchCase, 1, 0, switchCase, stack, none, cases)                                            \
    /* Steps that run two words as one (fuse): the double operations and */                                    \
    /* min and max with the right operand from register number (R) or */                                       \
    /* from raw double read number (M: a read, else the read's word as */                                      \
    /* generic, then the operation's own step), and a raw double read into */                                  \
    /* the register value. */                                                                                  \
    X(fAddR, fAddR, 1, 1, fAdd, stack, reg, none)                                                              \
    X(fSubR, fSubR, 1, 1, fSub, stack, reg, none)                                                              \
    X(fMulR, fMulR, 1, 1, fMul, stack, reg, none)                                                              \
    X(fDivR, fDivR, 1, 1, fDiv, stack, reg, none)                                                              \
    X(fEqR, fEqR, 1, 1, fEq, stack, reg, none)                                                                 \
    X(fNeR, fNeR, 1, 1, fNe, stack, reg, none)                                                                 \
    X(fLtR, fLtR, 1, 1, fLt, stack, reg, none)                                                                 \
    X(fGtR, fGtR, 1, 1, fGt, stack, reg, none)                                                                 \
    X(fLeR, fLeR, 1, 1, fLe, stack, reg, none)                                                                 \
    X(fGeR, fGeR, 1, 1, fGe, stack, reg, none)                                                                 \
    X(minR, minR, 1, 1, min, stack, reg, none)                                                                 \
    X(maxR, maxR, 1, 1, max, stack, reg, none)                                                                 \
    X(fAddM, fAddMPlaced, 1, 1, fAdd, stack, read, none)                                                       \
    X(fSubM, fSubMPlaced, 1, 1, fSub, stack, read, none)                                                       \
    X(fMulM, fMulMPlaced, 1, 1, fMul, stack, read, none)                                                       \
    X(fDivM, fDivMPlaced, 1, 1, fDiv, stack, read, none)                                                       \
    X(fEqM, fEqMPlaced, 1, 1, fEq, stack, read, none)                                                          \
    X(fNeM, fNeMPlaced, 1, 1, fNe, stack, read, none)                                                          \
    X(fLtM, fLtMPlaced, 1, 1, fLt, stack, read, none)                                                          \
    X(fGtM, fGtMPlaced, 1, 1, fGt, stack, read, none)                                                          \
    X(fLeM, fLeMPlaced, 1, 1, fLe, stack, read, none)                                                          \
    X(fGeM, fGeMPlaced, 1, 1, fGe, stack, read, none)                                                          \
    X(minM, minMPlaced, 1, 1, min, stack, read, none)                                                          \
    X(maxM, maxMPlaced, 1, 1, max, stack, read, none)                                                          \
    X(readMov, readMovPlaced, 0, 0, store, read, regByValue, none)                                             \
    /* A raw double read and the read form after it: the left operand from */                                  \
    /* raw double read number, the right one from raw double read value (MM: else */                           \
    /* the first read's word as generic, then the read form's own step). */                                    \
    X(fAddMM, fAddMMPlaced, 0, 1, fAdd, read, readByValue, none)                                               \
    X(fSubMM, fSubMMPlaced, 0, 1, fSub, read, readByValue, none)                                               \
    X(fMulMM, fMulMMPlaced, 0, 1, fMul, read, readByValue, none)                                               \
    X(fDivMM, fDivMMPlaced, 0, 1, fDiv, read, readByValue, none)                                               \
    X(fEqMM, fEqMMPlaced, 0, 1, fEq, read, readByValue, none)                                                  \
    X(fNeMM, fNeMMPlaced, 0, 1, fNe, read, readByValue, none)                                                  \
    X(fLtMM, fLtMMPlaced, 0, 1, fLt, read, readByValue, none)                                                  \
    X(fGtMM, fGtMMPlaced, 0, 1, fGt, read, readByValue, none)                                                  \
    X(fLeMM, fLeMMPlaced, 0, 1, fLe, read, readByValue, none)                                                  \
    X(fGeMM, fGeMMPlaced, 0, 1, fGe, read, readByValue, none)                                                  \
    X(minMM, minMMPlaced, 0, 1, min, read, readByValue, none)                                                  \
    X(maxMM, maxMMPlaced, 0, 1, max, read, readByValue, none)                                                  \
    /* A comparison of two raw double reads (MM) and the branch after it, to */                                \
    /* target when the comparison holds (T) or fails (F). */                                                   \
    X(fEqMMT, fEqMMTPlaced, 0, 0, fEq, read, readByValue, ifTrue)                                              \
    X(fNeMMT, fNeMMTPlaced, 0, 0, fNe, read, readByValue, ifTrue)                                              \
    X(fLtMMT, fLtMMTPlaced, 0, 0, fLt, read, readByValue, ifTrue)                                              \
    X(fGtMMT, fGtMMTPlaced, 0, 0, fGt, read, readByValue, ifTrue)                                              \
    X(fLeMMT, fLeMMTPlaced, 0, 0, fLe, read, readByValue, ifTrue)                                              \
    X(fGeMMT, fGeMMTPlaced, 0, 0, fGe, read, readByValue, ifTrue)                                              \
    X(fEqMMF, fEqMMFPlaced, 0, 0, fEq, read, readByValue, ifFalse)                                             \
    X(fNeMMF, fNeMMFPlaced, 0, 0, fNe, read, readByValue, ifFalse)                                             \
    X(fLtMMF, fLtMMFPlaced, 0, 0, fLt, read, readByValue, ifFalse)                                             \
    X(fGtMMF, fGtMMFPlaced, 0, 0, fGt, read, readByValue, ifFalse)                                             \
    X(fLeMMF, fLeMMFPlaced, 0, 0, fLe, read, readByValue, ifFalse)                                             \
    X(fGeMMF, fGeMMFPlaced, 0, 0, fGe, read, readByValue, ifFalse)                                             \
    /* A raw double read and the K form after it: the left operand from */                                     \
    /* raw double read number, the right one the step's value (MK: else */                                     \
    /* the read's word as generic, then the K form's own step). */                                             \
    X(fAddMK, fAddMKPlaced, 0, 1, fAdd, read, value, none)                                                     \
    X(fSubMK, fSubMKPlaced, 0, 1, fSub, read, value, none)                                                     \
    X(fMulMK, fMulMKPlaced, 0, 1, fMul, read, value, none)                                                     \
    X(fDivMK, fDivMKPlaced, 0, 1, fDiv, read, value, none)                                                     \
    X(fEqMK, fEqMKPlaced, 0, 1, fEq, read, value, none)                                                        \
    X(fNeMK, fNeMKPlaced, 0, 1, fNe, read, value, none)                                                        \
    X(fLtMK, fLtMKPlaced, 0, 1, fLt, read, value, none)                                                        \
    X(fGtMK, fGtMKPlaced, 0, 1, fGt, read, value, none)                                                        \
    X(fLeMK, fLeMKPlaced, 0, 1, fLe, read, value, none)                                                        \
    X(fGeMK, fGeMKPlaced, 0, 1, fGe, read, value, none)
