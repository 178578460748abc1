// The integrations' marks, drawn by the page itself: the program loads no
// picture from anywhere but its own bundle, so showing Paramètres tells no
// outside server that someone is using it.

/** Three rising bars, the analytics suite's familiar shape. */
function AnalyticsMark() {
  return (
    <svg className="integration-logo" viewBox="0 0 48 48" role="img" aria-label="Google Analytics">
      <rect x="30" y="4" width="12" height="40" rx="6" fill="#f9ab00" />
      <rect x="18" y="18" width="12" height="26" rx="6" fill="#e37400" />
      <circle cx="12" cy="38" r="6" fill="#e37400" />
    </svg>
  );
}

/** Two peaks joined, drawn in the project's colours. */
function MatomoMark() {
  return (
    <svg className="integration-logo" viewBox="0 0 48 48" role="img" aria-label="Matomo">
      <path d="M6 36 L18 16 L30 36" fill="none" stroke="#3152a0" strokeWidth="8" strokeLinecap="round" strokeLinejoin="round" />
      <path d="M22 30 L32 14 L42 30" fill="none" stroke="#35bfc0" strokeWidth="8" strokeLinecap="round" strokeLinejoin="round" />
      <circle cx="36" cy="36" r="5" fill="#95c748" />
    </svg>
  );
}

export const INTEGRATIONS = [
  { name: 'Matomo', Logo: MatomoMark },
  { name: 'Google Analytics', Logo: AnalyticsMark },
] as const;
