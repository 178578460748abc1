// Deterministic randomness: every figure the demo server shows is drawn from a
// generator seeded by a text key (for example "2024-03-01|GPTBot"), so the same
// request always gets the same answer, on any machine, without storing anything.

/** FNV-1a: cheap, and spreads near-identical keys (consecutive days) far apart. */
export function hashText(text) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193);
  }
  return hash >>> 0;
}

/** Returns a function yielding floats in [0, 1), mulberry32 seeded by `key`. */
export function seededRandom(key) {
  let state = hashText(String(key));
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
