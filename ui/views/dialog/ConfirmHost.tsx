import { Dialog } from './Dialog';
import { useConfirmation } from './confirm';

/** Shows the page's pending confirmation, if any: its question, "Annuler" (focused first) and its own confirming button. */
export function ConfirmHost() {
  const pending = useConfirmation();
  if (!pending) return null;
  return (
    <Dialog title={pending.title} onCancel={() => pending.answer(false)} initialFocus=".dialog-cancel" className="confirm-dialog">
      {pending.message && <p className="dialog-message">{pending.message}</p>}
      <div className="dialog-actions">
        <button type="button" className="btn btn-secondary dialog-cancel" onClick={() => pending.answer(false)}>
          Annuler
        </button>
        <button type="button" className={pending.danger ? 'btn btn-danger-solid' : 'btn btn-primary'} onClick={() => pending.answer(true)}>
          {pending.confirmLabel}
        </button>
      </div>
    </Dialog>
  );
}
