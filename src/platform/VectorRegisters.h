#pragma once

namespace VectorRegisters {

/// Clears the upper halves of the processor's vector registers where it has them (AVX), and does nothing where it has
/// none. Code built for AVX that leaves them in use (the toolkit's hash tables among it) makes every later SSE
/// instruction of the thread merge them: the database engine's scan of a large file then takes a third longer, until
/// something clears them. Cheap enough to call before every step of a statement.
void ClearUpperHalves();

} // namespace VectorRegisters
