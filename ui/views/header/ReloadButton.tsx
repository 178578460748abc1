import { RefreshCw } from 'lucide-react';

/**
 * "Actualiser": its arrows turn while a load runs, when it cannot be pressed
 * again, unless pressing it again `restarts` the load (the one under way is
 * abandoned, never queued behind).
 */
export function ReloadButton({
  loading,
  disabled = false,
  restarts = false,
  onReload,
}: {
  loading: boolean;
  disabled?: boolean;
  restarts?: boolean;
  onReload: () => void;
}) {
  return (
    <button type="button" className="btn btn-primary" onClick={onReload} disabled={(loading && !restarts) || disabled}>
      <RefreshCw size={16} className={loading ? 'spinning' : undefined} />
      Actualiser
    </button>
  );
}
