import { RefreshCw } from 'lucide-react';

/** "Actualiser": its arrows turn while a load runs, when it cannot be pressed again. */
export function ReloadButton({ loading, disabled = false, onReload }: { loading: boolean; disabled?: boolean; onReload: () => void }) {
  return (
    <button type="button" className="btn btn-primary" onClick={onReload} disabled={loading || disabled}>
      <RefreshCw size={16} className={loading ? 'spinning' : undefined} />
      Actualiser
    </button>
  );
}
