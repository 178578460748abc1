import type { RootStatus as Status } from '../../api/robots';
import { ROOT_HINTS, ROOT_LABELS } from './robotsChanges';

/** What robots.txt says of the site as a whole to a bot; a dash for a word the page does not know. */
export function RootStatus({ root }: { root: Status | null }) {
  if (root === null) return <>—</>;
  return (
    <span className={`robots-status robots-${root}`} title={ROOT_HINTS[root]}>
      {ROOT_LABELS[root]}
    </span>
  );
}
