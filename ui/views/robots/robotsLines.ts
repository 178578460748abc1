// Which lines of a robots.txt a crawler obeys: the groups that name its
// token (any case), else the "*" groups, as RFC 9309 chooses them. Only for
// marking the text; what the rules decide comes from the site.

/** The 0-based numbers of the user-agent and rule lines of the groups `token` obeys; '' obeys "*". */
export function linesFor(content: string, token: string): Set<number> {
  const groups: Array<{ agents: string[]; lines: number[] }> = [];
  let current: (typeof groups)[number] | null = null;
  let lastWasAgent = false;
  content.split(/\r\n|\r|\n/).forEach((raw, index) => {
    const match = /^\s*([A-Za-z-]+)\s*:\s*([^#]*)/.exec(raw);
    if (!match) return;
    const field = match[1].toLowerCase();
    if (field === 'user-agent') {
      if (!lastWasAgent || current === null) groups.push((current = { agents: [], lines: [] }));
      current.agents.push(match[2].trim().toLowerCase());
      current.lines.push(index);
      lastWasAgent = true;
      return;
    }
    lastWasAgent = false;
    if ((field === 'allow' || field === 'disallow') && current !== null) current.lines.push(index);
  });
  const wanted = token.toLowerCase();
  const own = wanted === '' ? [] : groups.filter((group) => group.agents.includes(wanted));
  const chosen = own.length > 0 ? own : groups.filter((group) => group.agents.includes('*'));
  return new Set(chosen.flatMap((group) => group.lines));
}
