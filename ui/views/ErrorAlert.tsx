/** The store's error under a view's header; an empty or absent message shows nothing. */
export function ErrorAlert({ message }: { message: string | null }) {
  if (typeof message !== 'string' || message === '') return null;
  return <div className="alert alert-error">{message}</div>;
}
