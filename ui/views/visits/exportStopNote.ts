import { formatCount } from '../../format';
import { EXPORT_MAX_BYTES, EXPORT_MAX_VISITS } from './collectVisits';

/** Where a bounded export of every page stopped, for the line under "Exporter". */
export function exportStopNote(kept: number, total: number, stoppedBy: 'visits' | 'bytes'): string {
  const bound =
    stoppedBy === 'visits'
      ? `limite de ${formatCount(EXPORT_MAX_VISITS)} visites`
      : `limite de ${formatCount(EXPORT_MAX_BYTES / 1_000_000)}\u202FMo par fichier atteinte`;
  return `les ${formatCount(kept)} visites les plus récentes sur ${formatCount(total)} (${bound})`;
}
